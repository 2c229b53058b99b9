// Searches from the real window against a server that misbehaves: each row
// is one of the test server's fault switches.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/view/catalogue_model.h"
#include "support/catalogue_trees.h"
#include "support/test_server_process.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Offers no dial-up, only counts the offers.
class NoDialUp : public ConnectionDialog {
 public:
  bool Run() override {
    ++runs;
    return false;
  }
  int runs = 0;
};

// When the row presses Stop.
enum class StopAt {
  kNever,
  kFirstPage,   // half a second after the first request arrived
  kSecondPage,  // half a second after the request for page 2 arrived
};

struct FaultCase {
  const char* name;
  QStringList switches;
  // "pink floyd": 4 albums on one page; "paging band": 57 on 6 pages.
  const char* words;
  StopAt stop;
  // The status line at the end; a prefix when it ends in a blank.
  const char* status;
  // Albums in the tree at the end; -1: the tree as it was before.
  int min_albums;
  int max_albums;
  // The connection dialog was offered (no usable first page).
  bool offers_dialog;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WindowFaultSearchTest : public SearchWindowTest,
                              public ::testing::WithParamInterface<FaultCase> {
 protected:
  void StartServer(const QStringList& switches) {
    // No album limit: the paging rows read every page.
    ASSERT_NO_FATAL_FAILURE(
        StartProxiedServer(switches, {"MaxAlbumCheck=0", "MaxAlbum=20"}));
    Window().SetConnectionDialog(&dialog_);
    Window().show();
  }

  // Every node in pre-order with its cells.
  QStringList Dump() { return NodeRows(Window().Tree()); }

  NoDialUp dialog_;
};

TEST_P(WindowFaultSearchTest, EndsAsTheStatusSaysAndKeepsWhatWasRead) {
  const FaultCase& c = GetParam();
  StartServer(c.switches);
  // A catalogue from before: a search that ends before the result list
  // leaves it alone.
  Window().Tree().AddNode(nullptr, {QStringLiteral("Earlier"), {}, {}, {}},
                          "Earlier");
  const QStringList before = Dump();

  QElapsedTimer since_stop;
  QElapsedTimer since_request;
  int wanted_requests = c.stop == StopAt::kFirstPage ? 1 : 2;
  auto* poll = new QTimer(scope_.get());
  QObject::connect(poll, &QTimer::timeout, [&] {
    if (c.stop == StopAt::kNever || since_stop.isValid()) return;
    if (!since_request.isValid()) {
      if (server_->Requests().size() >= wanted_requests) since_request.start();
      return;
    }
    if (since_request.elapsed() >= 500) {
      since_stop.start();
      QTest::mouseClick(Find<QPushButton>("StopButton"), Qt::LeftButton);
    }
  });
  poll->start(20);
  // Every row ends by itself well before this; a hang fails here.
  bool timed_out = false;
  QTimer::singleShot(30000, scope_.get(), [&] {
    timed_out = true;
    Window().StopCommand();
  });

  Search(QString::fromLatin1(c.words));
  const qint64 stop_took = since_stop.isValid() ? since_stop.elapsed() : 0;

  EXPECT_FALSE(timed_out);
  EXPECT_FALSE(Window().IsSearching());
  if (c.stop != StopAt::kNever) {
    EXPECT_TRUE(since_stop.isValid()) << "Stop was never pressed";
    EXPECT_LT(stop_took, 1000) << "the search went on after Stop";
  }
  const QString status = QString::fromLatin1(c.status);
  if (status.endsWith(u' ')) {
    EXPECT_TRUE(Status().startsWith(status)) << Status().toStdString();
  } else {
    EXPECT_EQ(Status(), status);
  }
  if (c.min_albums < 0) {
    EXPECT_EQ(Dump(), before);
  } else {
    const int albums = Window().Tree().CountAlbums();
    EXPECT_GE(albums, c.min_albums);
    EXPECT_LE(albums, c.max_albums);
    EXPECT_FALSE(Dump().contains(QStringLiteral("0|Earlier|||")));
    // The summary counts what the tree holds.
    if (status.startsWith(QStringLiteral("Albums showed"))) {
      EXPECT_TRUE(Status().startsWith(QStringLiteral("Albums showed ") +
                                      QString::number(albums) + u' '))
          << Status().toStdString();
    }
  }
  EXPECT_EQ(dialog_.runs, c.offers_dialog ? 1 : 0);
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
  EXPECT_EQ(Window().cursor().shape(), Qt::ArrowCursor);
  ExpectModelFollowsTree();
}

QStringList S(std::initializer_list<const char*> words) {
  QStringList out;
  for (const char* w : words) out.append(QString::fromLatin1(w));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, WindowFaultSearchTest,
    ::testing::Values(
        // A stall shorter than the transfer time-out: the page completes.
        FaultCase{
            "ShortStall", S({"--stall-after", "1500", "--stall-seconds", "1"}),
            "pink floyd", StopAt::kNever, "Albums showed 4 of 4", 4, 4, false},
        // Longer stalls only Stop ends in time; the first page is cut.
        FaultCase{"StallOnFirstPage",
                  S({"--stall-after", "1500", "--stall-seconds", "60"}),
                  "pink floyd", StopAt::kFirstPage, "Stopped", -1, -1, false},
        FaultCase{"StallOnLaterPage",
                  S({"--fault-page", "2", "--stall-after", "1500",
                     "--stall-seconds", "60"}),
                  "paging band", StopAt::kSecondPage, "Albums showed ", 10, 20,
                  false},
        // One byte a second.
        FaultCase{"DripOnLaterPage", S({"--fault-page", "2", "--drip", "1"}),
                  "paging band", StopAt::kSecondPage, "Albums showed 10 of 57",
                  10, 10, false},
        // No answer at all, until Stop: a stopped fetch is no missing
        // connection, so no dial-up is offered.
        FaultCase{"Silent", S({"--silent", "--stall-seconds", "60"}),
                  "pink floyd", StopAt::kFirstPage, "Stopped", -1, -1, false},
        // Filler after the page until the body is cut.
        FaultCase{"EndlessBody", S({"--endless"}), "pink floyd", StopAt::kNever,
                  "Albums showed 4 of 4", 4, 4, false},
        FaultCase{"EndlessBodyStopped",
                  S({"--endless", "--block-delay", "0.01"}), "pink floyd",
                  StopAt::kFirstPage, "Stopped", -1, -1, false},
        FaultCase{"ResetBeforeBody", S({"--reset-after", "0"}), "pink floyd",
                  StopAt::kNever, "Check Internet Connection", -1, -1, true},
        // The part of page 2 that came is read; the pages after it follow.
        FaultCase{"ResetDuringLaterPage",
                  S({"--fault-page", "2", "--reset-after", "1500"}),
                  "paging band", StopAt::kNever, "Albums showed ", 47, 57,
                  false},
        FaultCase{"ServerError", S({"--error-page"}), "pink floyd",
                  StopAt::kNever, "Check Internet Connection", -1, -1, false},
        FaultCase{"ServerErrorOnLaterPage",
                  S({"--fault-page", "2", "--error-page"}), "paging band",
                  StopAt::kNever, "Albums showed 10 of 57", 10, 10, false},
        FaultCase{"NotFound",
                  S({"--redirect-to", "http://www.freedb.org/missing"}),
                  "pink floyd", StopAt::kNever, "Check Internet Connection", -1,
                  -1, false},
        FaultCase{"NotFoundOnLaterPage",
                  S({"--fault-page", "2", "--redirect-to",
                     "http://www.freedb.org/missing"}),
                  "paging band", StopAt::kNever, "Albums showed 10 of 57", 10,
                  10, false},
        // A zero byte ends the text of the block it is in.
        // The first block, which holds the list's start, reads as empty.
        FaultCase{"ZeroByteFirst", S({"--zero-byte-at", "0"}), "pink floyd",
                  StopAt::kNever, "Check Internet Connection", -1, -1, false},
        FaultCase{"ZeroByteInsideAnAlbum", S({"--zero-byte-at", "1200"}),
                  "pink floyd", StopAt::kNever, "Albums showed ", 0, 4, false},
        FaultCase{"ZeroByteOnLaterPage",
                  S({"--fault-page", "2", "--zero-byte-at", "700"}),
                  "paging band", StopAt::kNever, "Albums showed ", 10, 57,
                  false},
        FaultCase{"NoListOnFirstPage", S({"--no-list-marker"}), "pink floyd",
                  StopAt::kNever, "Check Internet Connection", -1, -1, false},
        FaultCase{"NoListOnLaterPage",
                  S({"--fault-page", "3", "--no-list-marker"}), "paging band",
                  StopAt::kNever, "Albums showed 20 of 57", 20, 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace albumhound::testing

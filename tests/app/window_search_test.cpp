/*
 * Runs whole searches in the real main window against a local test server reached through the
 * proxy setting, then checks the tree, the widgets, the status line and the requests the server
 * recorded. The tests read final results right after Search(), so anything that has to happen
 * during a search is a step given to Every(), whose timer fires while the search runs. Settings
 * are written before the window is first touched, either by StartServer() or directly.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "app/view/catalogue_model.h"
#include "support/test_server_process.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Counts the dialog's runs and reports a started dial-up when told to.
class FakeConnectionDialog : public ConnectionDialog {
 public:
  explicit FakeConnectionDialog(bool starts) : starts_(starts) {}
  // Returns at once instead of waiting for a user. The value it gives back is what the test
  // expects to find in state_.DialUpStarted after the search.
  bool Run() override {
    ++runs;
    return starts_;
  }
  int runs = 0;

 private:
  bool starts_;
};

class WindowSearchTest : public SearchWindowTest {
 protected:
  // A server with `switches`, and the window's settings pointing at it
  // through the proxy setting.
  void StartServer(const QStringList& switches, bool limit = true) {
    // A failed ASSERT in the called helper returns only from that helper; the wrapper makes this
    // function return too, before the window is shown. MaxAlbum=20 is written either way, so
    // `limit` changes nothing but the check flag.
    ASSERT_NO_FATAL_FAILURE(StartProxiedServer(
        switches,
        {limit ? "MaxAlbumCheck=1" : "MaxAlbumCheck=0", "MaxAlbum=20"}));
    Window().show();
  }

  // Runs `step` every few milliseconds while the test lasts.
  void Every(int ms, std::function<void()> step) {
    // The timer is a child of scope_ and is deleted with it. Steps capture locals of the test by
    // reference, so no event loop may run between the end of the test body and that deletion.
    auto* timer = new QTimer(scope_.get());
    QObject::connect(timer, &QTimer::timeout, step);
    timer->start(ms);
  }

  // Inside a step this is the count so far, which the tests use to act at a known point of a
  // running search.
  int Albums() { return Window().Tree().CountAlbums(); }
};

TEST_F(WindowSearchTest, FillsTheTreeThroughTheProxySetting) {
  StartServer({});
  bool stop_shown = false;
  bool wait_cursor = false;
  Every(1, [&] {
    // Or-ed over the ticks, because the busy look is gone again by the time Search() returns; one
    // sighting is enough.
    stop_shown |= Find<QPushButton>("StopButton")->isVisible();
    wait_cursor |= Window().cursor().shape() == Qt::WaitCursor;
  });
  Search(QStringLiteral("pink floyd"));
  EXPECT_EQ(Status(), QStringLiteral("Albums showed 4 of 4"));
  CatalogueTree& tree = Window().Tree();
  ASSERT_EQ(tree.TopLevelCount(), 1);
  CatalogueNode* artist = tree.FirstTopLevel();
  EXPECT_EQ(tree.GetCell(artist, 0), QStringLiteral("Pink Floyd"));
  ASSERT_EQ(tree.ChildCount(artist), 4);
  CatalogueNode* first = tree.FirstChild(artist);
  EXPECT_EQ(tree.GetCell(first, 0),
            QStringLiteral("The Dark Side of the Moon"));
  EXPECT_EQ(tree.ChildCount(first), 10);
  ExpectModelFollowsTree();

  // The busy look while it ran, and not after.
  EXPECT_TRUE(stop_shown);
  EXPECT_TRUE(wait_cursor);
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("SearchButton")->isVisible());
  EXPECT_EQ(Window().cursor().shape(), Qt::ArrowCursor);
  // The words went to the top of the history.
  EXPECT_EQ(Find<QComboBox>("SearchBox")->itemText(0),
            QStringLiteral("pink floyd"));

  const QList<RecordedRequest> requests = server_->Requests();
  // Fatal, since requests[0] is read below.
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].proxy_form);
  EXPECT_EQ(requests[0].Header("User-Agent"), QByteArray("Albumhound"));
  // Artist mode.
  EXPECT_TRUE(requests[0].target.contains("fields[]=artist") ||
              requests[0].target.contains("fields%5B%5D=artist"))
      << requests[0].target.toStdString();
}

TEST_F(WindowSearchTest, TitleModeAndALaterSearchReplaceTheTree) {
  StartServer({});
  Search(QStringLiteral("pink floyd"));
  ASSERT_EQ(Albums(), 4);
  Find<QRadioButton>("AlbumRadio")->click();
  EXPECT_EQ(Window().Mode(), SearchMode::kTitle);
  Search(QStringLiteral("pink floyd"));
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 2);
  // The words are the same both times, so the mode is what has to make the targets differ.
  EXPECT_NE(requests[1].target, requests[0].target);
  // The tree holds the second search only.
  EXPECT_LE(Albums(), 4);
  ExpectModelFollowsTree();
}

TEST_F(WindowSearchTest, StopEndsTheSearchWithWhatWasRead) {
  StartServer({QStringLiteral("--block-delay"), QStringLiteral("0.02")},
              /*limit=*/false);
  bool clicked = false;
  Every(5, [&] {
    // The count stays at 12 or more after the click, so without the flag later ticks would click
    // again.
    if (!clicked && Albums() >= 12) {
      clicked = true;
      QTest::mouseClick(Find<QPushButton>("StopButton"), Qt::LeftButton);
    }
  });
  Search(QStringLiteral("paging band"));
  EXPECT_TRUE(clicked);
  // The click came at 12 albums or later, and those must survive the stop. The upper bounds below
  // fail if the search runs on to them regardless.
  EXPECT_GE(Albums(), 12);
  EXPECT_LT(Albums(), 57);
  EXPECT_LT(server_->Requests().size(), 6);
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
  EXPECT_EQ(Window().cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(Window().IsSearching());
  ExpectModelFollowsTree();
}

TEST_F(WindowSearchTest, CloseDuringASearchShutsDownOnceWhenItEnds) {
  StartServer({QStringLiteral("--block-delay"), QStringLiteral("0.02")},
              /*limit=*/false);
  // Attached before the search, because the signal is expected before Search() returns.
  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);
  int closes = 0;
  bool accepted_early = false;
  Every(5, [&] {
    // The user insists: two closes while the search runs.
    while (closes < 2 && Albums() >= 3) {
      // Both closes fall in the one tick that first sees 3 albums; later ticks find closes at 2
      // and do nothing.
      ++closes;
      accepted_early |= Window().close();
      // Nothing is written while the search still runs.
      EXPECT_EQ(shut_down.count(), 0);
    }
  });
  Search(QStringLiteral("paging band"));
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(accepted_early);
  EXPECT_TRUE(state_.StopRequested.load());
  EXPECT_EQ(shut_down.count(), 1);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_LT(Albums(), 57);
  EXPECT_TRUE(ReadSettings().contains("item0=paging band\r\n"));
}

TEST_F(WindowSearchTest, CommandsBetweenAlbumsKeepTreeAndViewInStep) {
  StartServer({QStringLiteral("--block-delay"), QStringLiteral("0.005")},
              /*limit=*/false);
  // Fatal mode aborts at the first inconsistent model signal, so the failure points at the command
  // that caused it and not at the checks after the search.
  QAbstractItemModelTester tester(
      &Window().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  int step = 0;
  Every(3, [&] {
    CatalogueTree& tree = Window().Tree();
    switch (step++ % 6) {
      case 0:
        tree.Select(tree.FirstTopLevel());
        Window().ShowNodeToggle();
        break;
      case 1:
        Window().Model().HeaderClick(step % 2);
        break;
      case 2:
        tree.Select(tree.FirstChild(tree.FirstTopLevel()));
        Window().DeleteCommand();
        break;
      case 3:
        Find<QLineEdit>("FindBox")->setText(QStringLiteral("a"));
        Window().FindCommand();
        break;
      case 4:
        // step has already moved on here: it is 5 in the first round, so the command runs then,
        // and next at 35, every fifth round.
        if (step % 5 == 0) Window().NewCommand();
        break;
      case 5:
        Window().CatalogueView()->scrollToBottom();
        // Typing and a radio click leave the running search alone.
        Find<QComboBox>("SearchBox")->setEditText(QStringLiteral("other"));
        Find<QRadioButton>("AlbumRadio")->setChecked(step % 2);
        break;
    }
  });
  Search(QStringLiteral("paging band"));
  // At least 11 ticks, so each of the six cases ran, NewCommand() on the fifth tick included.
  EXPECT_GT(step, 10);
  ExpectModelFollowsTree();
  // The text typed into the search box meanwhile must not reach a request.
  for (const RecordedRequest& r : server_->Requests()) {
    EXPECT_TRUE(r.target.contains("paging")) << r.target.toStdString();
  }
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Albums showed ")))
      << Status().toStdString();
}

TEST_F(WindowSearchTest, NoConnectionOffersTheDialogOnce) {
  // Nothing listens on the port the proxy setting names.
  WriteSettings({"Source=0", "DefaultConnect=0", "Proxi=127.0.0.1:1",
                 "MaxAlbumCheck=1", "MaxAlbum=20"});
  FakeConnectionDialog dialog(/*starts=*/true);
  Window().SetConnectionDialog(&dialog);
  Window().show();
  Search(QStringLiteral("pink floyd"));
  // The port stays dead after Run() reports a dial-up, so the search still ends with the
  // connection message; offering the dialog again would make this 2.
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_TRUE(state_.DialUpStarted);
  EXPECT_EQ(Status(), QStringLiteral("Check Internet Connection"));
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());

  // Without a dialog none is started; the earlier mark is cleared.
  Window().SetConnectionDialog(nullptr);
  Search(QStringLiteral("pink floyd"));
  EXPECT_FALSE(state_.DialUpStarted);
  EXPECT_EQ(Status(), QStringLiteral("Check Internet Connection"));
}

}  // namespace
}  // namespace albumhound::testing

// Many searches back to back against the local test server, with Stop and
// the application's quit arriving at random moments: from a message the
// driver lets through between albums, or from a timer while a page
// downloads. Run under ThreadSanitizer by tools/test_sanitized.sh.
//
// The seed is printed; ALBUMHOUND_STRESS_SEED=N repeats a run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <random>

#include "search/curl_page_fetcher.h"
#include "search/search_driver.h"
#include "search/stop_flag.h"
#include "settings/settings.h"
#include "support/fake_search_window.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using testing::FakeSearchWindow;
using testing::TestServerProcess;

constexpr int kRuns = 40;
// "Paging Band" of the sample catalogue: 57 albums on 6 pages.
constexpr int kAllAlbums = 57;

class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

int ThreadCount() {
  return int(QDir(QStringLiteral("/proc/self/task"))
                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                 .size());
}

// The quit of a run leaves Qt's "quit now" mark set, so that every later
// event loop would end at once; the application's own loop clears it.
void ClearQuit() {
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

uint32_t Seed() {
  const QByteArray fixed = qgetenv("ALBUMHOUND_STRESS_SEED");
  if (!fixed.isEmpty()) return uint32_t(fixed.toULong());
  return std::random_device{}();
}

enum class Action { kNone, kStop, kQuit };
enum class When { kOnMessage, kOnTimer };

TEST(SearchStressTest, StopAndQuitAtRandomMomentsLeaveNothingBehind) {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"}) {
    qunsetenv(name);
  }
  const uint32_t seed = Seed();
  std::cout << "stress seed: " << seed << " (ALBUMHOUND_STRESS_SEED=" << seed
            << " repeats it)\n";
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);

  // Small, slow blocks, so that a page takes some tens of milliseconds and
  // the events land inside downloads as well as between them.
  TestServerProcess server(
      testing::TestServerScript(),
      {QStringLiteral("--block-size"), QStringLiteral("512"),
       QStringLiteral("--block-delay"), QStringLiteral("0.002")});
  ASSERT_TRUE(server.ok()) << server.error().toStdString();

  Settings settings;
  settings.DefaultConnect = false;
  settings.Proxi = server.ProxyAddress();
  settings.MaxAlbumCheck = false;
  NoDialog dialog;
  {
    // One quiet search first: threads that the process keeps once started
    // (ThreadSanitizer has one) count as there from the start.
    StopFlag stop{false};
    FakeSearchWindow window;
    window.search_text = QStringLiteral("Seven Seas");
    CurlPageFetcher fetcher(settings, stop);
    ASSERT_EQ(RunSearch(window, fetcher, dialog, settings, stop),
              SearchEnd::kAlbumsRead);
  }
  const int threads_before = ThreadCount();
  int stopped = 0, quit = 0, complete = 0;

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", run " << run);
    const auto action = Action(random() % 3);
    const auto when = When(random() % 2);
    const int message = int(random() % 40);  // between albums of page 1
    const int delay_ms = int(random() % 250);

    StopFlag stop{false};
    auto window = std::make_unique<FakeSearchWindow>();
    window->search_text = QStringLiteral("Paging Band");
    auto fetcher = std::make_unique<CurlPageFetcher>(settings, stop);

    QElapsedTimer clock;
    std::optional<qint64> acted_at;
    auto act = [&] {
      if (acted_at) return;
      acted_at = clock.elapsed();
      if (action == Action::kStop) stop.store(true);
      if (action == Action::kQuit) QCoreApplication::exit(0);
    };
    std::unique_ptr<QTimer> timer;
    if (action != Action::kNone && when == When::kOnTimer) {
      timer = std::make_unique<QTimer>();
      timer->setSingleShot(true);
      QObject::connect(timer.get(), &QTimer::timeout, act);
      timer->start(delay_ms);
    } else if (action != Action::kNone) {
      window->on_message = [&] {
        if (window->messages_processed > message) act();
      };
    }

    clock.start();
    const SearchEnd end = RunSearch(*window, *fetcher, dialog, settings, stop);
    const qint64 took = clock.elapsed();

    EXPECT_TRUE(fetcher->Exchange().FetchDone.load());
    EXPECT_FALSE(window->stop_visible);
    EXPECT_FALSE(window->wait_cursor);
    EXPECT_LE(window->tree.CountAlbums(), kAllAlbums);
    if (!acted_at) {
      EXPECT_EQ(end, SearchEnd::kAlbumsRead) << window->status.toStdString();
      EXPECT_EQ(window->tree.CountAlbums(), kAllAlbums);
      ++complete;
    } else {
      EXPECT_TRUE(end == SearchEnd::kStopped || end == SearchEnd::kAlbumsRead ||
                  end == SearchEnd::kNoConnection)
          << int(end);
      // The transfer under way ends at once, not when the page is done.
      EXPECT_LT(took - *acted_at, 1000) << "after the event at " << *acted_at;
      if (action == Action::kStop) {
        ++stopped;
      } else {
        ++quit;
      }
    }
    // Closing: the window and the fetch state go, then the next search.
    timer.reset();
    fetcher.reset();
    window.reset();
    if (action == Action::kQuit) ClearQuit();
  }
  std::cout << "runs: " << complete << " complete, " << stopped << " stopped, "
            << quit << " quit\n";

  // Every worker has been joined: the threads are the ones from before.
  EXPECT_EQ(ThreadCount(), threads_before);
}

}  // namespace
}  // namespace albumhound

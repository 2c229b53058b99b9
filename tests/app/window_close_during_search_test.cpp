// Closing the window at random moments of a search, and a second start of
// the program while one searches.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <memory>

#include "app/single_instance.h"
#include "support/test_server_process.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// ALBUMHOUND_SEED repeats a run; otherwise each run draws its own.
quint32 BaseSeed() {
  static const quint32 seed = [] {
    bool ok = false;
    const quint32 given = qEnvironmentVariable("ALBUMHOUND_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
  }();
  return seed;
}

class SearchingWindowTest : public SearchWindowTest {
 protected:
  void StartServer(const QStringList& switches, int max_albums) {
    ASSERT_NO_FATAL_FAILURE(StartProxiedServer(
        switches,
        {"MaxAlbumCheck=1", "MaxAlbum=" + QByteArray::number(max_albums)}));
    Window().SetConnectionDialog(nullptr);
    Window().show();
  }
};

class RandomCloseTest : public SearchingWindowTest,
                        public ::testing::WithParamInterface<int> {};

TEST_P(RandomCloseTest, TheCloseWaitsForTheSearchAndShutsDownOnce) {
  const quint32 seed = BaseSeed() + quint32(GetParam());
  std::cout << "seed " << seed << " (ALBUMHOUND_SEED=" << BaseSeed()
            << " repeats this run)\n";
  RecordProperty("seed", std::to_string(seed));
  QRandomGenerator random(seed);
  // Pages come in small delayed blocks, so that a close can land during a
  // download, between albums or between pages.
  StartServer({QStringLiteral("--block-size"), QStringLiteral("512"),
               QStringLiteral("--block-delay"), QStringLiteral("0.01")},
              /*max_albums=*/30);
  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);

  // Up to three closes at random moments within the first 0.8 seconds, when the
  // search has barely begun or is well under way.
  const int closes = 1 + int(random.bounded(3));
  int closed = 0;
  int during_search = 0;
  QElapsedTimer clock;
  clock.start();
  QList<int> moments;
  for (int i = 0; i < closes; ++i) moments.append(int(random.bounded(800)));
  std::sort(moments.begin(), moments.end());
  std::cout << "closes at ms:";
  for (int m : moments) std::cout << ' ' << m;
  std::cout << '\n';
  for (int m : moments) {
    QTimer::singleShot(m, scope_.get(), [&] {
      ++closed;
      during_search += Window().IsSearching();
      Window().close();
    });
  }
  Search(QStringLiteral("paging band"));
  // A close that came during the search is carried out at its end; later
  // ones arrive here.
  ASSERT_TRUE(WaitFor([&] { return closed == closes; }, 5000));
  std::cout << during_search << " of " << closes
            << " closes came during the search\n";
  EXPECT_FALSE(Window().IsSearching());
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(shut_down.count(), 1);
  // A close during the search stopped it.
  if (during_search > 0) {
    EXPECT_TRUE(state_.StopRequested.load());
  }
  EXPECT_LE(Window().Tree().CountAlbums(), 30);
  // The settings were written once, with the search's words.
  EXPECT_TRUE(ReadSettings().contains("item0=paging band\r\n"));
  EXPECT_TRUE(ReadSettings().contains("MaxAlbum=30\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Rounds, RandomCloseTest, ::testing::Range(0, 6));

// A close while the page stalls far longer than any wait here: the stop it
// sets ends the transfer, and the close follows at once.
TEST_F(SearchingWindowTest, ACloseDuringAStallEndsWithinASecond) {
  StartServer({QStringLiteral("--stall-after"), QStringLiteral("1500"),
               QStringLiteral("--stall-seconds"), QStringLiteral("60")},
              /*max_albums=*/20);
  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);
  QElapsedTimer since_close;
  QTimer::singleShot(700, scope_.get(), [&] {
    since_close.start();
    EXPECT_FALSE(Window().close());
  });
  Search(QStringLiteral("pink floyd"));
  ASSERT_TRUE(since_close.isValid());
  EXPECT_LT(since_close.elapsed(), 1000);
  EXPECT_EQ(shut_down.count(), 1);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(Status(), QStringLiteral("Stopped"));
}

// The first copy is this window with the program's single-instance server;
// the second is the built program in a folder of its own.
TEST_F(SearchingWindowTest, ASecondStartEndsAndTheSearchGoesOn) {
  const QString run = Path(QStringLiteral("run"));
  ASSERT_TRUE(QDir().mkdir(run));
  QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);

  const QString program_dir = Path(QStringLiteral("program"));
  ASSERT_TRUE(QDir().mkdir(program_dir));
  const QString program = program_dir + QStringLiteral("/albumhound");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ALBUMHOUND_PROGRAM), program));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("cfg")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess second;
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(program_dir);
  second.setProcessChannelMode(QProcess::ForwardedErrorChannel);

  StartServer({QStringLiteral("--block-delay"), QStringLiteral("0.02")},
              /*max_albums=*/30);
  SingleInstance first(run + QStringLiteral("/Houndpad"));
  ASSERT_TRUE(first.Start());
  int raised = 0;
  QObject::connect(&first, &SingleInstance::RaiseRequested, &Window(), [&] {
    ++raised;
    Window().RaiseWindow();
  });
  bool started = false;
  int albums_at_start = 0;
  bool ended_during_search = false;
  QObject::connect(&second, &QProcess::finished,
                   [&] { ended_during_search = Window().IsSearching(); });
  auto* poll = new QTimer(scope_.get());
  QObject::connect(poll, &QTimer::timeout, [&] {
    if (!started && Window().Tree().CountAlbums() >= 3) {
      started = true;
      albums_at_start = Window().Tree().CountAlbums();
      second.start(program, {});
    }
  });
  poll->start(5);
  Search(QStringLiteral("paging band"));

  ASSERT_TRUE(started);
  ASSERT_TRUE(
      WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(ended_during_search);
  EXPECT_EQ(raised, 1);
  // The first copy read on to the normal end.
  EXPECT_LT(albums_at_start, 30);
  EXPECT_EQ(Status(), QStringLiteral("Albums showed 30 of 30"));
  EXPECT_EQ(Window().Tree().CountAlbums(), 30);
  EXPECT_TRUE(Window().isVisible());
  // The second copy neither read nor wrote a settings file.
  EXPECT_FALSE(QFile::exists(program_dir + QStringLiteral("/Albumhound.ini")));
  EXPECT_FALSE(
      QFile::exists(Path(QStringLiteral("cfg/albumhound/Albumhound.ini"))));
}

}  // namespace
}  // namespace albumhound::testing

/*
 * Checks that of several copies started on one socket path a single one stays the running one,
 * while a later one hands its request over and ends. The in-process tests put several
 * SingleInstance objects on the same path in one thread: Start() returns true for the running copy
 * and false for a later one, whose request comes out of the first as RaiseRequested and, with
 * files, OpenRequested. Those signals need the event loop, so the tests wait through WaitFor or
 * QSignalSpy before they count. A second fixture starts the real program as child processes and
 * watches their states.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/hand_over_message.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Names the path without creating anything there. The instances of a test meet because they are
  // all given this same path, and the folder is new for each test, so copies from different tests
  // never meet.
  QString SocketPath() const {
    return dir_.filePath(QStringLiteral("Houndpad"));
  }
  QTemporaryDir dir_;
};

TEST_F(SingleInstanceTest, ALaterStartRaisesTheFirstAndEnds) {
  SingleInstance first(SocketPath());
  ASSERT_TRUE(first.Start());
  QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
  SingleInstance second(SocketPath());
  EXPECT_FALSE(second.Start());
  // wait() notices just the signals that arrive after it is called. The count covers a signal that
  // already came while second.Start() was running.
  EXPECT_TRUE(raised.wait(5000) || raised.count() == 1);
  EXPECT_EQ(raised.count(), 1);
  SingleInstance third(SocketPath());
  EXPECT_FALSE(third.Start());
  // WaitFor looks at the count before it waits, so an early signal needs no special case here.
  EXPECT_TRUE(WaitFor([&] { return raised.count() == 2; }, 5000));
}

TEST_F(SingleInstanceTest, OtherBytesOnTheSocketRaiseNothing) {
  SingleInstance first(SocketPath());
  ASSERT_TRUE(first.Start());
  QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
  QLocalSocket client;
  client.connectToServer(SocketPath());
  ASSERT_TRUE(client.waitForConnected(2000));
  // The bytes do not begin as EncodeHandOver would write them, and the readable word after the
  // line break must not be picked out of them.
  client.write(QByteArray(500, 'x') + "\nraise\n");
  client.waitForBytesWritten(2000);
  // The result is ignored on purpose: a dropped connection just ends the wait early. Either way
  // the event loop runs, which the first copy needs to read the bytes at all.
  WaitFor([&] { return client.state() != QLocalSocket::ConnectedState; }, 2000);
  EXPECT_EQ(raised.count(), 0);
}

TEST_F(SingleInstanceTest, ALaterStartHandsOverItsFiles) {
  // The space in the second name shows that names are not split at spaces on their way.
  const QStringList files{dir_.filePath(QStringLiteral("a.cqm")),
                          dir_.filePath(QStringLiteral("b c.cqm"))};
  // The files have to exist, because names of missing files are not passed on. Each is created
  // empty and closed when f goes out of scope.
  for (const QString& file : files) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  SingleInstance first(SocketPath());
  ASSERT_TRUE(first.Start());
  EXPECT_FALSE(first.HandedOver());
  QSignalSpy opened(&first, &SingleInstance::OpenRequested);
  QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
  SingleInstance second(SocketPath());
  EXPECT_FALSE(second.Start(files));
  EXPECT_TRUE(second.HandedOver());
  // Waiting for the raise and then asserting the open also fixes their order: the files must have
  // been announced by the time the raise is seen.
  ASSERT_TRUE(WaitFor([&] { return raised.count() == 1; }, 5000));
  ASSERT_EQ(opened.count(), 1);
  // opened[0] is the first emission and its [0] the signal's first argument. The comparison covers
  // the order of the names as well.
  EXPECT_EQ(opened[0][0].toStringList(), files);
}

// What any process of the user may send: only existing files by their full
// name are passed on; a message that is not whole and well-formed does
// nothing at all.
TEST_F(SingleInstanceTest, AHandedOverNameMustBeAnExistingFile) {
  const QString file = dir_.filePath(QStringLiteral("a.cqm"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Closing here leaves just the file's existence to matter, with no handle held on it during the
  // test.
  f.close();
  SingleInstance first(SocketPath());
  ASSERT_TRUE(first.Start());
  QSignalSpy opened(&first, &SingleInstance::OpenRequested);
  QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
  // Plays a foreign client that writes raw bytes and leaves. A failed ASSERT_TRUE in here returns
  // from the lambda alone, so the test goes on and fails at its next wait.
  auto send = [&](const QByteArray& bytes) {
    QLocalSocket client;
    client.connectToServer(SocketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(bytes);
    client.waitForBytesWritten(2000);
    client.disconnectFromServer();
  };
  send(EncodeHandOver(
      {dir_.filePath(QStringLiteral("gone.cqm")), file, dir_.path()}));
  ASSERT_TRUE(WaitFor([&] { return raised.count() == 1; }, 5000));
  // Of the three names the first is missing and the last is a folder, so one emission with the
  // middle name is left.
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened[0][0].toStringList(), QStringList{file});

  // Nothing that can be opened: raised, nothing opened.
  send(EncodeHandOver({dir_.path()}));
  ASSERT_TRUE(WaitFor([&] { return raised.count() == 2; }, 5000));
  EXPECT_EQ(opened.count(), 1);

  // Cut short, or a relative name: nothing at all.
  send(EncodeHandOver({file}).chopped(1));
  // The contrast is with the folder above: a full name that cannot be opened still raises, while a
  // relative name voids the whole message, raise included.
  send(EncodeHandOver({QStringLiteral("a.cqm")}));
  // A signal that must not come cannot be waited for, so the event loop gets a fixed 200 ms before
  // the counts are compared with the earlier ones.
  QTest::qWait(200);
  EXPECT_EQ(raised.count(), 2);
  EXPECT_EQ(opened.count(), 1);
}

TEST_F(SingleInstanceTest, AStalledClientIsDroppedAndHoldsUpNoOne) {
  SingleInstance first(SocketPath());
  ASSERT_TRUE(first.Start());
  QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
  // More clients than are read at once, each sending half a message and
  // then nothing.
  std::vector<std::unique_ptr<QLocalSocket>> stalled;
  // Two clients more than kMaxClients makes some of them wait for their turn while the others
  // stall.
  for (int i = 0; i < SingleInstance::kMaxClients + 2; ++i) {
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(SocketPath());
    ASSERT_TRUE(client->waitForConnected(2000));
    client->write(EncodeHandOver({}).left(3));
    // Without the flush the three bytes could stay in the client's own buffer, as no event loop
    // runs inside this loop.
    client->flush();
    stalled.push_back(std::move(client));
  }
  QElapsedTimer since;
  since.start();
  // A client learns that it was dropped through its own socket's events, which WaitFor processes
  // between two calls of this check.
  auto all_dropped = [&] {
    for (const auto& client : stalled) {
      if (client->state() != QLocalSocket::UnconnectedState) return false;
    }
    return true;
  };
  // One read timeout plus 3 seconds has to be enough for the whole group, including the clients
  // beyond kMaxClients.
  ASSERT_TRUE(WaitFor(all_dropped, SingleInstance::kReadTimeoutMs + 3000));
  // WaitFor tests its condition once more after its deadline, so a late success could still return
  // true. The elapsed time rules that out.
  EXPECT_LT(since.elapsed(), SingleInstance::kReadTimeoutMs + 3000);
  EXPECT_EQ(raised.count(), 0);
  // Afterwards a start is heard as ever.
  SingleInstance second(SocketPath());
  EXPECT_FALSE(second.Start());
  EXPECT_TRUE(WaitFor([&] { return raised.count() == 1; }, 5000));
}

TEST_F(SingleInstanceTest, AStaleSocketDoesNotBlockTheStart) {
  // A socket file that nobody listens on, as a crashed copy leaves it.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(SocketPath());
  // Strictly less, so that at least one zero byte of the zeroed address stays behind the copied
  // path and ends it.
  ASSERT_LT(path.size(), qsizetype(sizeof(address.sun_path)));
  memcpy(address.sun_path, path.constData(), path.size());
  // bind() creates the socket file. Without a listen() after it, a connection to that file is
  // refused.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)),
            0);
  // Closing the descriptor does not remove the file, which is what makes it stale.
  close(fd);
  ASSERT_TRUE(QFile::exists(SocketPath()));

  SingleInstance next(SocketPath());
  EXPECT_TRUE(next.Start());
  SingleInstance later(SocketPath());
  // Shows that next really took the path over and is found there, rather than merely reporting
  // success.
  EXPECT_FALSE(later.Start());
}

TEST_F(SingleInstanceTest, ALockLeftByADeadCopyIsTakenOver) {
  QProcess dead;
  // A short real process supplies a process number that was valid a moment ago.
  dead.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
  ASSERT_TRUE(dead.waitForStarted(5000));
  const qint64 dead_pid = dead.processId();
  // Waiting for the end also collects the process, so its number no longer belongs to a running or
  // a zombie process.
  ASSERT_TRUE(dead.waitForFinished(5000));
  // A lock as this machine writes it, made out to the dead process.
  const QString lock_path = SocketPath() + QStringLiteral(".lock");
  QByteArray content;
  {
    // QLockFile writes the content itself, so the test has to know just its first line. Leaving
    // the block unlocks and removes the file, and the forged one is then written anew.
    QLockFile ours(lock_path);
    ASSERT_TRUE(ours.tryLock(1000));
    QFile file(lock_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    content = file.readAll();
  }
  // The first line holds the owner's process number. indexOf finds its line break and mid keeps
  // that and the rest: with dead_pid 900, "4242\nname\n" becomes "900\nname\n".
  content = QByteArray::number(dead_pid) + content.mid(content.indexOf('\n'));
  QFile lock(lock_path);
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(content);
  lock.close();
  // Bounds the takeover: it may not succeed merely by waiting a long time for the lock to grow
  // old.
  const QDeadlineTimer deadline(15000);
  SingleInstance next(SocketPath());
  EXPECT_TRUE(next.Start());
  EXPECT_FALSE(deadline.hasExpired());
}

enum class Occupant { kDirectory, kRegularFile, kFifo };

struct OccupiedCase {
  const char* name;
  Occupant occupant;
};

// GoogleTest finds this by argument type and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const OccupiedCase& c, std::ostream* os) { *os << c.name; }

class OccupiedSocketPathTest
    : public SingleInstanceTest,
      public ::testing::WithParamInterface<OccupiedCase> {
 protected:
  // Whatever lies at the socket path, as a description that tells kinds and
  // contents apart.
  QString Occupant() const {
    struct stat info {};
    // lstat does not follow a symbolic link, so the description is of the entry at the path
    // itself.
    if (lstat(QFile::encodeName(SocketPath()).constData(), &info) != 0) {
      return QStringLiteral("nothing");
    }
    if (S_ISDIR(info.st_mode)) return QStringLiteral("directory");
    // This has to come before the open below: opening a FIFO for reading blocks until somebody
    // opens it for writing.
    if (S_ISFIFO(info.st_mode)) return QStringLiteral("fifo");
    QFile file(SocketPath());
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
    return QStringLiteral("file ") + QString::fromUtf8(file.readAll());
  }
};

// Something else than a socket at the path (left by another program, or
// planted) neither lets a second copy run nor is removed.
TEST_P(OccupiedSocketPathTest, StaysOneCopyAndLeavesItAlone) {
  const QByteArray path = QFile::encodeName(SocketPath());
  // Before "::" the name Occupant means the enum, as functions are ignored in that lookup.
  // Occupant() further down is the fixture's method.
  switch (GetParam().occupant) {
    case Occupant::kDirectory:
      ASSERT_TRUE(QDir().mkdir(SocketPath()));
      break;
    case Occupant::kRegularFile: {
      // The file is closed at the end of this case, which writes the text out before Occupant()
      // reads it back as "file keep me".
      QFile file(SocketPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("keep me");
      break;
    }
    case Occupant::kFifo:
      ASSERT_EQ(mkfifo(path.constData(), 0600), 0);
      break;
  }
  const QString before = Occupant();
  {
    SingleInstance first(SocketPath());
    ASSERT_TRUE(first.Start());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    SingleInstance second(SocketPath());
    EXPECT_FALSE(second.Start());
    // The later copy still reaches the first one, although the path itself is taken by something
    // that is no socket.
    EXPECT_TRUE(WaitFor([&] { return raised.count() == 1; }, 5000));
    SingleInstance third(SocketPath());
    EXPECT_FALSE(third.Start());
    EXPECT_TRUE(WaitFor([&] { return raised.count() == 2; }, 5000));
  }
  // Once the running copy has gone, the next start is the running one.
  SingleInstance next(SocketPath());
  EXPECT_TRUE(next.Start());
  // By now three copies have been destroyed and a fourth has started, and none of them may have
  // touched the entry.
  EXPECT_EQ(Occupant(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OccupiedSocketPathTest,
    ::testing::Values(OccupiedCase{"Directory", Occupant::kDirectory},
                      OccupiedCase{"RegularFile", Occupant::kRegularFile},
                      OccupiedCase{"Fifo", Occupant::kFifo}),
    [](const auto& info) { return std::string(info.param.name); });

// The real program, started from a folder of its own, with its user's
// folders in there too.
class ProgramInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    program_ = dir_.filePath(QStringLiteral("albumhound"));
    // The copy keeps the permissions of the original, so it can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ALBUMHOUND_PROGRAM), program_));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("run")));
    QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    // Starts from the real environment so that the program still finds its libraries. The folders
    // set below then keep it away from the user's own files and running copy.
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                dir_.filePath(QStringLiteral("run")));
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"),
                dir_.filePath(QStringLiteral("config")));
    env_.insert(QStringLiteral("XDG_CACHE_HOME"),
                dir_.filePath(QStringLiteral("cache")));
    // The offscreen platform lets the windows open without a display.
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  // A successful test leaves one copy running. It is killed and waited for here, before the
  // temporary folder is removed under it.
  void TearDown() override {
    for (auto& p : processes_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  // Returns without waiting for the launch, so two calls in a row overlap. The pointer stays valid
  // while the vector grows, because the vector holds owning pointers and not the processes
  // themselves.
  QProcess* Start() {
    processes_.push_back(std::make_unique<QProcess>());
    QProcess* p = processes_.back().get();
    p->setProcessEnvironment(env_);
    p->setWorkingDirectory(dir_.path());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(program_, {});
    return p;
  }
  // A process that is still starting counts as running. The states change as events are processed,
  // so a caller has to wait through WaitFor or a waitFor method.
  int Running() const {
    int n = 0;
    for (const auto& p : processes_) n += p->state() != QProcess::NotRunning;
    return n;
  }
  QString SettingsFile() const {
    return dir_.filePath(QStringLiteral("config/albumhound/Albumhound.ini"));
  }
  // Two starts at once leave one copy running; a third start ends too and
  // writes no settings file.
  void ExpectTwoStartsLeaveOneCopy();

  QTemporaryDir dir_;
  QString program_;
  QProcessEnvironment env_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ProgramInstanceTest, TwoStartsAtOnceLeaveOneCopy) {
  ExpectTwoStartsLeaveOneCopy();
}

TEST_F(ProgramInstanceTest, ADirectoryAtTheSocketPathStillLeavesOneCopy) {
  // The program's runtime folder is "run", so this directory occupies the very name its socket
  // would take.
  ASSERT_TRUE(QDir(dir_.filePath(QStringLiteral("run")))
                  .mkdir(QStringLiteral("Houndpad")));
  ExpectTwoStartsLeaveOneCopy();
}

void ProgramInstanceTest::ExpectTwoStartsLeaveOneCopy() {
  // Both are launched before either is waited for, so that they compete for the path.
  QProcess* a = Start();
  QProcess* b = Start();
  ASSERT_TRUE(a->waitForStarted(10000));
  ASSERT_TRUE(b->waitForStarted(10000));
  // One of them ends by itself, with code 0; the other keeps running.
  ASSERT_TRUE(WaitFor([&] { return Running() == 1; }, 30000));
  // Which of the two wins is left open.
  QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
  EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ended->exitCode(), 0);
  // Catches a survivor that ends shortly after the other one.
  QTest::qWait(300);
  EXPECT_EQ(Running(), 1);

  // A later start ends as well and writes no settings file.
  QProcess* c = Start();
  ASSERT_TRUE(c->waitForFinished(30000));
  EXPECT_EQ(c->exitCode(), 0);
  EXPECT_EQ(Running(), 1);
  // The file must be missing altogether, so neither the running copy nor the ended ones have
  // written it.
  EXPECT_FALSE(QFile::exists(SettingsFile()));
}

}  // namespace
}  // namespace albumhound::testing

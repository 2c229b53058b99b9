/*
 * Checks WriteFileAtomically() on real files in a temporary folder: a save either puts the whole
 * new content under the target name or fails, leaves what was there and gives a reason. Most tests
 * also list the folder afterwards, which shows a leftover working file as an extra entry. To make
 * chosen steps fail or misbehave, tests put their own file system calls in place for the lifetime
 * of a local object, so the scope of that object decides which operations are affected.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

#include "platform/file_system_calls.h"
#include "support/case_name.h"
#include "support/failing_file_calls.h"
#include "support/files.h"

namespace albumhound {
namespace {

using testing::FailPoint;
using testing::ReadFile;
using testing::WriteFile;

// Builds the expected text from strerror() at run time, so the tests depend on neither the wording
// nor the language of the system's messages.
QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Uses lstat(), so a link is described itself and not the file it leads to; the S_ISLNK checks
// rely on that. The result includes the file type bits, which is why callers mask with 07777 to
// compare permissions. If lstat() fails, the test is marked failed and 0 comes back.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  return info.st_mode;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const char* name) const {
    return dir_.filePath(QString::fromUtf8(name));
  }
  QStringList Entries() const {
    // Hidden shows names that start with a dot, and System shows links that lead nowhere. Without
    // System the two links of LinkLoopIsReported would not be counted.
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                   QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir_;
};

// One step to fail and the errno value it fails with; the same value gives the expected message.
struct FailureCase {
  const char* name;
  FailPoint point;
  int error;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AtomicFileFailureTest
    : public AtomicFileTest,
      public ::testing::WithParamInterface<FailureCase> {};

// Whatever step fails, the good file is exactly as it was and the reason is
// the system's.
TEST_P(AtomicFileFailureTest, KeepsTheOldFileAndSaysWhy) {
  const QString target = Path("good.cqm");
  const QByteArray old("the good old file, byte for byte\r\n");
  WriteFile(target, old);
  // Other bytes and another length than the old text, so even a partly overwritten target would
  // differ from it.
  const QByteArray content(100000, 'n');
  QString error;
  {
    // The block ends the failing calls before the target and the folder are examined.
    testing::FailingFileCalls calls(GetParam().point, GetParam().error);
    EXPECT_FALSE(WriteFileAtomically(target, content, &error));
  }
  EXPECT_EQ(error, Reason(GetParam().error));
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("good.cqm")});
}

// A new name fails the same way: nothing is left under it. A new file takes
// no old mode, so a failing fchmod is never met.
TEST_P(AtomicFileFailureTest, LeavesNothingUnderANewName) {
  const bool reached = GetParam().point != FailPoint::kFchmod;
  QString error;
  {
    testing::FailingFileCalls calls(GetParam().point, GetParam().error);
    // In the Fchmod case `reached` is false, so the write is expected to succeed; in the others it
    // must fail.
    EXPECT_EQ(WriteFileAtomically(Path("new.cqm"), "content", &error),
              !reached);
  }
  if (reached) {
    EXPECT_EQ(error, Reason(GetParam().error));
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
  } else {
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("new.cqm")});
  }
}

// Some points appear with two errors, such as FirstWrite with EIO and ENOSPC, which shows that the
// message follows the error and is not fixed for each step.
INSTANTIATE_TEST_SUITE_P(
    Points, AtomicFileFailureTest,
    ::testing::Values(
        FailureCase{"Open", FailPoint::kOpen, EACCES},
        FailureCase{"FirstWrite", FailPoint::kFirstWrite, EIO},
        FailureCase{"DiskFull", FailPoint::kFirstWrite, ENOSPC},
        FailureCase{"ShortWriteThenFull", FailPoint::kShortWrite, ENOSPC},
        FailureCase{"QuotaMidWay", FailPoint::kShortWrite, EDQUOT},
        FailureCase{"Fchmod", FailPoint::kFchmod, EPERM},
        FailureCase{"Fsync", FailPoint::kFsync, EIO},
        FailureCase{"Close", FailPoint::kClose, EIO},
        FailureCase{"Rename", FailPoint::kRename, EBUSY}),
    testing::CaseName());

TEST_F(AtomicFileTest, ShortWritesGoOnWhereTheyStopped) {
  const QString target = Path("out");
  QByteArray content;
  // Running numbers make a skipped or repeated piece visible in the comparison, which a single
  // repeated byte would not.
  for (int i = 0; i < 1000; ++i) content += QByteArray::number(i) + ' ';
  QString error;
  testing::ShortWriteCalls calls(7);
  ASSERT_TRUE(WriteFileAtomically(target, content, &error))
      << error.toStdString();
  EXPECT_EQ(ReadFile(target), content);
  // The content is 10 + 180 + 2700 digits and 1000 spaces, 3890 bytes. At 7 bytes a call that
  // takes 556 writes, one more than the 555 of the integer division.
  EXPECT_GT(calls.Writes(), content.size() / 7);
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("out")});
}

TEST_F(AtomicFileTest, EmptyContentGivesAnEmptyFile) {
  const QString target = Path("out");
  WriteFile(target, "old");
  QString error;
  ASSERT_TRUE(WriteFileAtomically(target, {}, &error)) << error.toStdString();
  // Checked apart from the content, so that the empty read below stands for an empty file and not
  // for a missing one.
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(ReadFile(target), QByteArray());
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsMode) {
  const QString target = Path("out");
  WriteFile(target, "old");
  // chmod() ignores the umask, so the old file has exactly this mode wherever the test runs.
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(target, "new", nullptr));
  EXPECT_EQ(ReadFile(target), QByteArray("new"));
  EXPECT_EQ(ModeOf(target) & 07777, 0640u);
}

TEST_F(AtomicFileTest, NewFileGetsTheAskedModeUnderTheUmask) {
  // The umask belongs to the whole process, so it is set to a known value and put back. The writes
  // in between use EXPECT, because an ASSERT would return before the old value is restored.
  const mode_t umask_before = ::umask(022);
  AtomicWriteOptions options;
  options.new_file_mode = 0666;
  EXPECT_TRUE(WriteFileAtomically(Path("open"), "x", nullptr, options));
  options.new_file_mode = 0600;
  EXPECT_TRUE(WriteFileAtomically(Path("private"), "x", nullptr, options));
  ::umask(umask_before);
  // 0666 without the bits of 022 is 0644; 0600 has none of those bits and stays as it is.
  EXPECT_EQ(ModeOf(Path("open")) & 07777, 0644u);
  EXPECT_EQ(ModeOf(Path("private")) & 07777, 0600u);
}

// The link stays a link; the file it leads to gets the new content.
TEST_F(AtomicFileTest, LinkIsFollowedAndKept) {
  QDir(dir_.path()).mkdir(QStringLiteral("real"));
  const QString real = Path("real/file");
  WriteFile(real, "old");
  // The text of a relative link is resolved from the folder holding the link, not from the working
  // directory.
  ASSERT_EQ(::symlink("real/file", QFile::encodeName(Path("link")).constData()),
            0);
  QString error;
  ASSERT_TRUE(WriteFileAtomically(Path("link"), "new", &error))
      << error.toStdString();
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("link"))));
  EXPECT_EQ(ReadFile(real), QByteArray("new"));
  // Looks beside the real file, hidden names included, since a leftover there would not show in
  // the listing of the outer folder.
  EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("file")});
}

TEST_F(AtomicFileTest, LinkLeadingNowhereCreatesItsFile) {
  ASSERT_EQ(::symlink("made", QFile::encodeName(Path("link")).constData()), 0);
  ASSERT_TRUE(WriteFileAtomically(Path("link"), "new", nullptr));
  EXPECT_TRUE(S_ISLNK(ModeOf(Path("link"))));
  EXPECT_EQ(ReadFile(Path("made")), QByteArray("new"));
}

TEST_F(AtomicFileTest, LinkLoopIsReported) {
  ASSERT_EQ(::symlink("b", QFile::encodeName(Path("a")).constData()), 0);
  ASSERT_EQ(::symlink("a", QFile::encodeName(Path("b")).constData()), 0);
  QString error;
  EXPECT_FALSE(WriteFileAtomically(Path("a"), "new", &error));
  EXPECT_EQ(error, Reason(ELOOP));
  EXPECT_EQ(Entries().size(), 2);
}

TEST_F(AtomicFileTest, FolderIsRefused) {
  QDir(dir_.path()).mkdir(QStringLiteral("folder"));
  QString error;
  EXPECT_FALSE(WriteFileAtomically(Path("folder"), "new", &error));
  // This reason is the function's own wording, not a system message, so Reason() does not apply.
  EXPECT_EQ(error, QStringLiteral("not a regular file (a folder)"));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("folder")});
}

TEST_F(AtomicFileTest, MissingFolderIsReported) {
  QString error;
  EXPECT_FALSE(WriteFileAtomically(Path("no/such/out"), "new", &error));
  // Missing parent folders are not created; the save fails with the system's reason.
  EXPECT_EQ(error, Reason(ENOENT));
}

// Plants a link to a victim under the first name the save tries.
class PlantingCalls : public FileSystemCalls {
 public:
  explicit PlantingCalls(QByteArray victim)
      : victim_(std::move(victim)),
        before_(SetFileSystemCallsForTesting(this)) {}
  ~PlantingCalls() override { SetFileSystemCallsForTesting(before_); }

  int Open(const char* path, int flags, mode_t mode) override {
    // Only the first creating open is disturbed; planted_ doubles as the mark that it has
    // happened. The link is made just before the real open of the same path, so an exclusive
    // create finds the name taken, and a retry under another name goes through.
    if ((flags & O_CREAT) != 0 && planted_.isEmpty()) {
      planted_ = path;
      EXPECT_EQ(::symlink(victim_.constData(), path), 0);
    }
    return FileSystemCalls::Open(path, flags, mode);
  }
  QByteArray Planted() const { return planted_; }

 private:
  QByteArray victim_;
  QByteArray planted_;
  // Declared last and so initialised last: victim_ and planted_ are ready before the constructor
  // installs this object.
  FileSystemCalls* before_;
};

TEST_F(AtomicFileTest, PlantedLinkAtTheNewNameIsNeverFollowed) {
  const QString victim = Path("victim");
  WriteFile(victim, "not yours");
  QString error;
  QByteArray planted;
  {
    PlantingCalls calls(QFile::encodeName(victim));
    ASSERT_TRUE(WriteFileAtomically(Path("out"), "new", &error))
        << error.toStdString();
    // Copied out because the block ends the life of `calls`, while the name is needed for the link
    // check below.
    planted = calls.Planted();
  }
  EXPECT_EQ(ReadFile(victim), QByteArray("not yours"));
  EXPECT_EQ(ReadFile(Path("out")), QByteArray("new"));
  // Not ours to remove either.
  EXPECT_TRUE(S_ISLNK(ModeOf(QFile::decodeName(planted))));
}

TEST_F(AtomicFileTest, WithoutReplaceAnExistingFileWins) {
  const QString target = Path("key");
  WriteFile(target, "first");
  AtomicWriteOptions options;
  options.replace = false;
  QString error;
  EXPECT_FALSE(WriteFileAtomically(target, "second", &error, options));
  EXPECT_EQ(error, Reason(EEXIST));
  EXPECT_EQ(ReadFile(target), QByteArray("first"));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("key")});
}

// Without hard links the file is renamed into place, still never over
// another.
class NoLinkCalls : public FileSystemCalls {
 public:
  NoLinkCalls() : before_(SetFileSystemCallsForTesting(this)) {}
  ~NoLinkCalls() override { SetFileSystemCallsForTesting(before_); }
  int Link(const char*, const char*) override {
    // EPERM is what link() reports on Linux for a file system without hard links.
    errno = EPERM;
    return -1;
  }

 private:
  FileSystemCalls* before_;
};

TEST_F(AtomicFileTest, WithoutReplaceAndWithoutLinksTheNewFileGoesInPlace) {
  AtomicWriteOptions options;
  options.replace = false;
  options.new_file_mode = 0600;
  NoLinkCalls calls;
  QString error;
  ASSERT_TRUE(WriteFileAtomically(Path("key"), "first", &error, options))
      << error.toStdString();
  EXPECT_EQ(ReadFile(Path("key")), QByteArray("first"));
  EXPECT_EQ(ModeOf(Path("key")) & 07777, 0600u);
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("key")});
}

TEST_F(AtomicFileTest, WithoutReplaceALinkAtTheTargetWinsToo) {
  // The link leads nowhere, so a check that follows links would find the name free. With replacing
  // off the link itself counts as the existing file, unlike in LinkLeadingNowhereCreatesItsFile,
  // where the default options create the file it names.
  ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(Path("key")).constData()),
            0);
  AtomicWriteOptions options;
  options.replace = false;
  EXPECT_FALSE(WriteFileAtomically(Path("key"), "first", nullptr, options));
  EXPECT_FALSE(QFile::exists(Path("elsewhere")));
}

}  // namespace
}  // namespace albumhound

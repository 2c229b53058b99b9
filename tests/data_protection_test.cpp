/*
 * Checks that SodiumDataProtection turns bytes into protected data and back with a key it keeps in
 * a file, and how it behaves when that file is missing, cannot be written or has been spoiled. A
 * test works in a temporary folder of its own, so keys do not mix between tests. Protect makes the
 * key on first use while Unprotect only reads it, so tests that spoil the key or the data call
 * Protect first. The key file is then examined directly through lstat and its raw bytes.
 */
#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>
#include <ostream>

#include "support/case_name.h"
#include "support/failing_file_calls.h"

namespace albumhound {
namespace {

// Protected data is longer than its plain text by the nonce, which comes first, and the MAC: empty
// text gives 40 bytes, "password" gives 48.
constexpr qsizetype kNonceSize = 24;
constexpr qsizetype kMacSize = 16;
constexpr qsizetype kKeySize = 32;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// lstat, so that a link is seen as itself.
struct stat Stat(const QString& path) {
  struct stat st = {};
  EXPECT_EQ(::lstat(Native(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// A link whose target is missing still counts as existing, because lstat does not follow it.
bool Exists(const QString& path) {
  struct stat st;
  return ::lstat(Native(path).constData(), &st) == 0;
}

// A file that cannot be opened gives the same result as an empty one.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes, int mode) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  // The mode is set explicitly because the mode of a newly created file depends on the umask, and
  // an existing file keeps the one it had.
  ASSERT_EQ(::chmod(Native(path).constData(), mode), 0);
}

class DataProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Two levels below the temporary folder, so that creating it is tested.
  QString Folder(const char* name = "one") const {
    return dir_.path() + QStringLiteral("/config/") + QLatin1String(name);
  }

  // Removes the folder and its contents when the test ends.
  QTemporaryDir dir_;
};

struct PlainCase {
  const char* name;
  QByteArray plain;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public DataProtectionTest,
                      public ::testing::WithParamInterface<PlainCase> {};

TEST_P(RoundTripTest, UnprotectGivesBackTheBytes) {
  SodiumDataProtection protection(Folder());
  const QByteArray& plain = GetParam().plain;
  const std::optional<QByteArray> data = protection.Protect(plain);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->size(), kNonceSize + kMacSize + plain.size());
  // One to three bytes could turn up in the protected data by chance, and empty text is contained
  // in anything, so only longer texts are looked for.
  if (plain.size() >= 4) {
    EXPECT_FALSE(data->contains(plain));
  }
  EXPECT_EQ(protection.Unprotect(*data), plain);
  // A new object over the same folder uses the same stored key.
  EXPECT_EQ(SodiumDataProtection(Folder()).Unprotect(*data), plain);
}

// The binary row states its length, 7, because its first byte is zero and would otherwise end the
// text at once.
INSTANTIATE_TEST_SUITE_P(
    Plains, RoundTripTest,
    ::testing::Values(PlainCase{"empty", QByteArray()},
                      PlainCase{"ascii", QByteArrayLiteral("s3cret pass")},
                      PlainCase{"utf8", QByteArray("\xD0\xBF\xD0\xB0\xD1\x80"
                                                   "\xD0\xBE\xD0\xBB\xD1\x8C")},
                      PlainCase{"binary", QByteArray("\x00\xFF\x80\r\n=-", 7)},
                      PlainCase{"long", QByteArray(5000, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataProtectionTest, FirstProtectCreatesPrivateKeyFile) {
  SodiumDataProtection protection(Folder());
  const QString key_path = protection.KeyFilePath();
  EXPECT_TRUE(key_path.startsWith(Folder() + QLatin1Char('/')));

  // Unprotect alone never makes a key.
  EXPECT_FALSE(protection.Unprotect(QByteArray(64, 'a')).has_value());
  EXPECT_FALSE(Exists(key_path));

  ASSERT_TRUE(protection.Protect("x").has_value());
  const struct stat key = Stat(key_path);
  EXPECT_TRUE(S_ISREG(key.st_mode));
  // BadKeyTest shows that a key others may read is refused, so a new key has to be private to be
  // usable at all.
  EXPECT_EQ(key.st_mode & 0777, 0600u);
  EXPECT_EQ(key.st_size, kKeySize);
  const struct stat folder = Stat(Folder());
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // Only the key file is left behind.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden |
                                     QDir::NoDotAndDotDot),
            QStringList{QFileInfo(key_path).fileName()});

  // Later calls keep the key.
  const QByteArray key_bytes = ReadFile(key_path);
  ASSERT_TRUE(protection.Protect("y").has_value());
  EXPECT_EQ(ReadFile(key_path), key_bytes);
}

struct KeyWriteFailure {
  const char* name;
  testing::FailPoint point;
  int error;
};

void PrintTo(const KeyWriteFailure& c, std::ostream* os) { *os << c.name; }

class KeyWriteFailureTest
    : public DataProtectionTest,
      public ::testing::WithParamInterface<KeyWriteFailure> {};

// Half a key would make every later password unreadable: a key that cannot
// be written whole is not there at all, and the next protect makes one.
TEST_P(KeyWriteFailureTest, LeavesNoKeyAndTheNextProtectMakesOne) {
  SodiumDataProtection protection(Folder());
  {
    // The file calls fail only within this block; the Protect further down meets working ones.
    testing::FailingFileCalls calls(GetParam().point, GetParam().error);
    EXPECT_FALSE(protection.Protect("x").has_value());
  }
  EXPECT_FALSE(Exists(protection.KeyFilePath()));
  // An empty listing also rules out a partly written file left under some other name.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden |
                                     QDir::NoDotAndDotDot),
            QStringList());

  const auto data = protection.Protect("x");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(protection.Unprotect(*data), std::optional<QByteArray>("x"));
  EXPECT_EQ(Stat(protection.KeyFilePath()).st_size, kKeySize);
}

INSTANTIATE_TEST_SUITE_P(
    Points, KeyWriteFailureTest,
    ::testing::Values(
        KeyWriteFailure{"Open", testing::FailPoint::kOpen, EACCES},
        KeyWriteFailure{"ShortWriteThenFull", testing::FailPoint::kShortWrite,
                        ENOSPC},
        KeyWriteFailure{"Fsync", testing::FailPoint::kFsync, EIO},
        KeyWriteFailure{"Close", testing::FailPoint::kClose, EIO}),
    testing::CaseName());

TEST_F(DataProtectionTest, EachProtectUsesAFreshNonce) {
  SodiumDataProtection protection(Folder());
  const std::optional<QByteArray> a = protection.Protect("same");
  const std::optional<QByteArray> b = protection.Protect("same");
  ASSERT_TRUE(a && b);
  // The key and the text are the same both times, so the first 24 bytes, the nonce, are what makes
  // the results differ.
  EXPECT_NE(a->first(kNonceSize), b->first(kNonceSize));
  EXPECT_NE(*a, *b);
}

TEST_F(DataProtectionTest, AnotherKeyCannotUnprotect) {
  SodiumDataProtection mine(Folder("one"));
  SodiumDataProtection theirs(Folder("two"));
  const std::optional<QByteArray> data = mine.Protect("password");
  ASSERT_TRUE(data.has_value());
  // Gives the second folder a key of its own. Otherwise Unprotect would fail for want of any key
  // and show nothing about a wrong one.
  ASSERT_TRUE(theirs.Protect("make a key").has_value());
  EXPECT_FALSE(theirs.Unprotect(*data).has_value());
}

TEST_F(DataProtectionTest, ChangedOrCutDataIsRefused) {
  SodiumDataProtection protection(Folder());
  const QByteArray plain = "password";
  const std::optional<QByteArray> data = protection.Protect(plain);
  ASSERT_TRUE(data.has_value());
  // The data is 48 bytes long; changing one bit in each byte in turn covers the nonce, the MAC and
  // the text.
  for (qsizetype i = 0; i < data->size(); ++i) {
    QByteArray flipped = *data;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
    EXPECT_FALSE(protection.Unprotect(flipped).has_value()) << "byte " << i;
  }
  // Lengths 0 to 47, so also those too short to hold the 40 bytes of nonce and MAC.
  for (qsizetype size = 0; size < data->size(); ++size) {
    EXPECT_FALSE(protection.Unprotect(data->first(size)).has_value())
        << "size " << size;
  }
  EXPECT_FALSE(protection.Unprotect(*data + 'x').has_value());
  // The untouched data still opens, so the refusals above came from the changes alone.
  EXPECT_EQ(protection.Unprotect(*data), plain);
}

TEST_F(DataProtectionTest, FolderThatCannotBeMadeFailsProtect) {
  // A plain file stands where the parent folder belongs, so the key's folder cannot be made below
  // it.
  WriteFile(dir_.path() + QStringLiteral("/config"), "a file", 0600);
  SodiumDataProtection protection(Folder());
  EXPECT_FALSE(protection.Protect("password").has_value());
}

// Turns a good key file into one that must not be used.
struct BadKeyCase {
  const char* name;
  // Gets the path of a good key and a folder outside the key's own, where a row can put a copy or
  // a link's target.
  void (*spoil)(const QString& key_path, const QString& scratch);
};

void PrintTo(const BadKeyCase& c, std::ostream* os) { *os << c.name; }

void ChangeMode(const QString& key, int mode) {
  ASSERT_EQ(::chmod(Native(key).constData(), mode), 0);
}

void ReplaceWithLink(const QString& key, const QString& target) {
  // symlink fails on a name that is taken, so the key has to go first.
  ASSERT_TRUE(QFile::remove(key));
  ASSERT_EQ(::symlink(Native(target).constData(), Native(key).constData()), 0);
}

// A row breaks one rule and keeps the others: too_short leaves 31 bytes and too_long 33, both
// still with mode 0600. The link_to_good_key row points to a valid private copy, so the link
// itself must be the reason for the refusal.
const BadKeyCase kBadKeys[] = {
    {"group_readable",
     [](const QString& k, const QString&) { ChangeMode(k, 0640); }},
    {"world_readable",
     [](const QString& k, const QString&) { ChangeMode(k, 0604); }},
    {"group_writable",
     [](const QString& k, const QString&) { ChangeMode(k, 0620); }},
    {"too_short",
     [](const QString& k, const QString&) {
       WriteFile(k, ReadFile(k).first(kKeySize - 1), 0600);
     }},
    {"too_long", [](const QString& k,
                    const QString&) { WriteFile(k, ReadFile(k) + 'x', 0600); }},
    {"empty", [](const QString& k, const QString&) { WriteFile(k, {}, 0600); }},
    {"directory",
     [](const QString& k, const QString&) {
       ASSERT_TRUE(QFile::remove(k));
       ASSERT_EQ(::mkdir(Native(k).constData(), 0700), 0);
     }},
    {"link_to_good_key",
     [](const QString& k, const QString& scratch) {
       const QString copy = scratch + QStringLiteral("/copy.key");
       WriteFile(copy, ReadFile(k), 0600);
       ReplaceWithLink(k, copy);
     }},
    {"dangling_link",
     [](const QString& k, const QString& scratch) {
       ReplaceWithLink(k, scratch + QStringLiteral("/planted.key"));
     }},
    {"fifo",
     [](const QString& k, const QString&) {
       // Opening a fifo for reading normally waits for a writer, so the key must be refused
       // without such a wait, or the test would hang.
       ASSERT_TRUE(QFile::remove(k));
       ASSERT_EQ(::mkfifo(Native(k).constData(), 0600), 0);
     }},
};

class BadKeyTest : public DataProtectionTest,
                   public ::testing::WithParamInterface<BadKeyCase> {};

TEST_P(BadKeyTest, IsRefusedAndLeftAlone) {
  SodiumDataProtection protection(Folder());
  const std::optional<QByteArray> data = protection.Protect("password");
  ASSERT_TRUE(data.has_value());
  const QString key_path = protection.KeyFilePath();
  GetParam().spoil(key_path, dir_.path());
  // An ASSERT that fails inside spoil leaves only that helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  const struct stat before = Stat(key_path);
  // Reading a pipe would block.
  const QByteArray bytes_before =
      S_ISREG(before.st_mode) ? ReadFile(key_path) : QByteArray();

  EXPECT_FALSE(protection.Unprotect(*data).has_value());
  // Protect makes a key where there is none, but a bad one must make it fail rather than be
  // replaced.
  EXPECT_FALSE(protection.Protect("password").has_value());

  const struct stat after = Stat(key_path);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The same inode shows that no new file was put in the old one's place, even one with equal
  // contents.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  if (S_ISREG(after.st_mode)) {
    EXPECT_EQ(ReadFile(key_path), bytes_before);
  }
  // Nothing was created through a planted link.
  EXPECT_FALSE(Exists(dir_.path() + QStringLiteral("/planted.key")));
}

INSTANTIATE_TEST_SUITE_P(Spoiled, BadKeyTest, ::testing::ValuesIn(kBadKeys),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace albumhound

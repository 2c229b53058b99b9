// Runs the built albumhound-cli on catalogue files.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>

#include "support/case_name.h"
#include "support/cli_run.h"
#include "support/save_targets.h"

namespace {

const QString kCli = QStringLiteral(ALBUMHOUND_CLI);
const QString kScript = QStringLiteral(ALBUMHOUND_TEST_DATA "/make_archive.py");

// The first line is a code page number; then each record takes five lines: level, name and three
// more cells, left empty where there is nothing to say. Five records make 26 lines, at levels 0
// (artist), 1 (album) and 2 (track).
const QByteArray kCatalogue =
    "28591\r\n"
    "0\r\nArtist One\r\n\r\n\r\n\r\n"
    "1\r\nFirst Album\r\n1976\r\n33:00\r\nrock\r\n"
    "2\r\nOpening\r\n2\r\n3:51\r\n\r\n"
    "2\r\nA much longer track title\r\n10\r\n12:05\r\n\r\n"
    "0\r\n\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE\r\n\r\n\r\n\r\n";  // Кино

using albumhound::testing::CliResult;

// The tool in a UTF-8 locale; `in_child` runs in its process before it
// starts.
CliResult Cli(const QStringList& args,
              const std::function<void()>& in_child = nullptr) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // LC_ALL outranks LANG and the other LC_ variables, so the results do not depend on the locale
  // of the test run.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return albumhound::testing::RunCli(
      args, {.environment = env, .in_child = in_child});
}

class CatalogueCliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Put(const char* name, const QByteArray& content) {
    const QString path = Path(name);
    QFile file(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in a
    // void function. The file is flushed and closed as it goes out of scope, before the caller
    // hands the path to a process.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
  }
  QString Path(const char* name) const {
    return dir_.filePath(QString::fromUtf8(name));
  }
  QString Packed(const QByteArray& text) {
    const QString out = Path("packed.cqm");
    const CliResult run = Cli({QStringLiteral("pack"), Put("text", text), out});
    EXPECT_EQ(run.exit_code, 0) << run.err.data();
    return out;
  }

  QTemporaryDir dir_;
};

TEST_F(CatalogueCliTest, PackThenDumpGivesTheTextByteForByte) {
  QByteArray text = kCatalogue;
  QRandomGenerator random(3);
  // Packing does not need the text to make sense: bytes drawn from all 256 values must come back
  // as they went in.
  for (int i = 0; i < 5000; ++i) text += char(random.bounded(256));
  // The length is given because a plain C string would end at the leading zero: 1 + 12 + 1 + 7 =
  // 21 bytes.
  text += QByteArray("\0after a zero\nbare LF", 21);
  const CliResult dump = Cli({QStringLiteral("dump"), Packed(text)});
  EXPECT_EQ(dump.exit_code, 0) << dump.err.data();
  EXPECT_EQ(dump.out, text);
  EXPECT_TRUE(dump.err.isEmpty());
  // The tool's temporary file never lands beside it.
  EXPECT_FALSE(
      QFile::exists(QFileInfo(kCli).dir().filePath(QStringLiteral("temp"))));
}

TEST_F(CatalogueCliTest, ShowPrintsIndentedNamesAndColumns) {
  const CliResult show = Cli({QStringLiteral("show"), Packed(kCatalogue)});
  EXPECT_EQ(show.exit_code, 0) << show.err.data();
  // Each level is indented by two blanks, and a column starts two blanks after the widest entry
  // before it. The longest name takes 4 + 25 = 29 places, so the second column starts at offset
  // 31. Rows end at their last filled cell, without trailing blanks.
  EXPECT_EQ(show.out,
            "Artist One\n"
            "  First Album                  1976  33:00  rock\n"
            "    Opening                    2     3:51\n"
            "    A much longer track title  10    12:05\n"
            "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE\n");
}

// A catalogue must not drive the terminal: an escape sequence in a name could
// set its title or worse.
TEST_F(CatalogueCliTest, ShowPrintsControlCharactersAsBlanks) {
  // The bytes C2 9B are U+009B in UTF-8, a control character outside ASCII, and must turn into one
  // blank, not two. The literal is split after it because a hex escape takes in every hex digit
  // that follows, here the 1 of 1m.
  const QByteArray text =
      "28591\r\n"
      "0\r\nEvil\x1B]0;owned\x07One\r\n\r\n\r\n\r\n"
      "1\r\nTab\tbed\x7F\r\n19\x1B[2J\r\n\xC2\x9B"
      "1m\r\nrock\x0B\r\n";
  const CliResult show = Cli({QStringLiteral("show"), Packed(text)});
  EXPECT_EQ(show.exit_code, 0) << show.err.data();
  // The artist's 17 places set the width of the name column here, so the year starts at offset 19.
  // Before 1m stand three blanks: two between columns and one for U+009B. Nothing is printed after
  // rock, although its cell ends in a control character.
  EXPECT_EQ(show.out,
            "Evil ]0;owned One\n"
            "  Tab bed          19 [2J   1m  rock\n");
}

TEST_F(CatalogueCliTest, EmptyTextPacksAndShowsNothing) {
  // An empty text still gives a catalogue file, which both commands accept.
  const QString file = Packed({});
  const CliResult show = Cli({QStringLiteral("show"), file});
  EXPECT_EQ(show.exit_code, 0) << show.err.data();
  EXPECT_TRUE(show.out.isEmpty());
  const CliResult dump = Cli({QStringLiteral("dump"), file});
  EXPECT_EQ(dump.exit_code, 0);
  EXPECT_TRUE(dump.out.isEmpty());
}

TEST_F(CatalogueCliTest, ReadsAnArchiveMadeByAnotherProgram) {
  const QString file = Path("python.cqm");
  QProcess python;
  // The entry is named catalogue here, so reading must not depend on the name that our own writer
  // gives.
  python.start(
      QStringLiteral("python3"),
      {kScript, QStringLiteral("build"), file, QStringLiteral("catalogue"),
       QStringLiteral("/"), Put("text", kCatalogue)});
  // False also when python3 could not be started; the exit code means something only after the
  // process has finished.
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0);
  const CliResult dump = Cli({QStringLiteral("dump"), file});
  EXPECT_EQ(dump.exit_code, 0) << dump.err.data();
  EXPECT_EQ(dump.out, kCatalogue);
}

TEST_F(CatalogueCliTest, HelpNamesTheCatalogueCommands) {
  const CliResult help = Cli({QStringLiteral("--help")});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* command :
       {"show FILE.cqm", "dump FILE.cqm", "pack TEXT_FILE OUT.cqm"}) {
    EXPECT_TRUE(help.out.contains(command)) << command;
  }
}

struct TargetCase {
  const char* name;
  albumhound::testing::TargetKind kind;
};

// gtest finds this by argument-dependent lookup and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class PackTargetTest : public CatalogueCliTest,
                       public ::testing::WithParamInterface<TargetCase> {};

// Packing onto a FIFO or a device used to leave a regular file in its place.
TEST_P(PackTargetTest, LeavesWhatIsNotARegularFileAlone) {
  const albumhound::testing::TargetKind kind = GetParam().kind;
  const QString target = Path("target.cqm");
  ASSERT_TRUE(albumhound::testing::MakeTarget(target, kind));
  const CliResult run =
      Cli({QStringLiteral("pack"), Put("text", kCatalogue), target});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("Cannot save the catalogue " +
                               QFile::encodeName(target) +
                               ": not a regular file ("))
      << run.err.data();
  EXPECT_TRUE(albumhound::testing::IsStillTarget(target, kind));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PackTargetTest,
    ::testing::Values(
        TargetCase{"Fifo", albumhound::testing::TargetKind::kFifo},
        TargetCase{"Folder", albumhound::testing::TargetKind::kFolder},
        TargetCase{"Socket", albumhound::testing::TargetKind::kSocket},
        TargetCase{"LinkToFifo", albumhound::testing::TargetKind::kLinkToFifo}),
    albumhound::testing::CaseName());

// Random bytes do not compress, so their archive is larger than they are: a
// file size limit between the two lets the temporary file through and stops
// the output part way.
TEST_F(CatalogueCliTest, PackThatCannotWriteKeepsTheOldFileAndSaysWhy) {
  const QString good = Packed(kCatalogue);
  QFile good_file(good);
  ASSERT_TRUE(good_file.open(QIODevice::ReadOnly));
  const QByteArray before = good_file.readAll();
  good_file.close();
  QByteArray text(200000, Qt::Uninitialized);
  QRandomGenerator random(11);
  for (char& c : text) c = static_cast<char>(random.bounded(256));
  const QString input = Put("random", text);
  // The temporary file takes the text's 200,000 bytes and fits under 200,016; the archive, with
  // its header and table on top of data that does not shrink, does not.
  const rlim_t limit = text.size() + 16;
  const CliResult run = Cli({QStringLiteral("pack"), input, good}, [limit] {
    std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead
    // Soft and hard limit go down together; this happens in the child, so the test process keeps
    // its own.
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
  });
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("Cannot save the catalogue " +
                               QFile::encodeName(good) + ": File too large\n"))
      << run.err.data();
  ASSERT_TRUE(good_file.open(QIODevice::ReadOnly));
  EXPECT_EQ(good_file.readAll(), before);
  // Hidden files are listed too, so a half-written file with a leading dot would be seen.
  // entryList sorts by name, which gives the order expected here.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("packed.cqm"), QStringLiteral("random"),
                         QStringLiteral("text")}));
}

struct FailureCase {
  const char* name;
  // Arguments; "@good", "@text", "@cut-toc", "@bad-entry", "@dir" name
  // prepared files, "@missing" a file that is not there.
  std::vector<const char*> args;
  const char* message;  // what standard error must hold
  int exit_code = 1;    // 2 for a usage error
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CliFailureTest : public CatalogueCliTest,
                       public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliFailureTest, ExitsWithItsStatusAndTheReason) {
  const QString good = Packed(kCatalogue);
  QFile good_file(good);
  ASSERT_TRUE(good_file.open(QIODevice::ReadOnly));
  const QByteArray archive = good_file.readAll();
  QByteArray bad_entry = archive;
  // Flipping one bit by XOR changes the byte whatever it was. Twelve bytes from the end is in the
  // packed entry, behind the table of contents, so the table still reads well and the damage shows
  // as error 3, not error 1.
  bad_entry[bad_entry.size() - 12] =
      static_cast<char>(bad_entry[bad_entry.size() - 12] ^ 0x40);

  QStringList args;
  for (const char* arg : GetParam().args) {
    const std::string a = arg;
    if (a == "@good") {
      args << good;
    } else if (a == "@text") {
      args << Put("plain.txt", kCatalogue);
    } else if (a == "@cut-toc") {
      args << Put("cut.cqm", archive.left(50));
    } else if (a == "@bad-entry") {
      args << Put("bad.cqm", bad_entry);
    } else if (a == "@missing") {
      args << Path("missing.cqm");
    } else if (a == "@dir") {
      args << Path("no/such/dir/out.cqm");
    } else {
      args << QString::fromUtf8(arg);
    }
  }
  const CliResult run = Cli(args);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  // Damage is found before anything is printed: show and dump on a bad entry leave standard output
  // empty.
  EXPECT_TRUE(run.out.isEmpty()) << run.out.data();
  EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.data();
  EXPECT_TRUE(run.err.endsWith('\n'));
  // A failed pack leaves no output file.
  EXPECT_FALSE(QFile::exists(Path("no/such/dir/out.cqm")));
}

// Cases without a number expect 1, the status for work that failed; 2 means the command line
// itself was wrong. For the damaged entries only the start of the message is compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailureTest,
    ::testing::Values(
        FailureCase{"ShowPlainText",
                    {"show", "@text"},
                    "ZLibError(2) corrupt file or not a correct file type\n"},
        FailureCase{"DumpCutTable",
                    {"dump", "@cut-toc"},
                    "ZLibError(1) corrupted table of contents\n"},
        FailureCase{
            "ShowDamagedEntry", {"show", "@bad-entry"}, "ZLibError(3) Saved="},
        FailureCase{
            "DumpDamagedEntry", {"dump", "@bad-entry"}, "ZLibError(3) Saved="},
        FailureCase{
            "ShowMissing", {"show", "@missing"}, "Cannot open the catalogue"},
        FailureCase{
            "PackMissingText", {"pack", "@missing", "@good"}, "Cannot open"},
        FailureCase{"PackIntoMissingFolder",
                    {"pack", "@text", "@dir"},
                    "Cannot save the catalogue"},
        FailureCase{"ShowTwoFiles", {"show", "@good", "@good"}, "usage", 2},
        FailureCase{"DumpNothing", {"dump"}, "usage", 2},
        FailureCase{"PackOneFile", {"pack", "@text"}, "usage", 2},
        FailureCase{"UnknownCommand", {"list", "@good"}, "unknown command", 2}),
    albumhound::testing::CaseName());

}  // namespace

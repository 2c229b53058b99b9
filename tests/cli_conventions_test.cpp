// The conventions of albumhound-cli's command line: --version, the help of
// every command, usage errors on standard error with status 2, and "--"
// before a file name that begins with "-".

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

#include "catalogue/catalogue_file.h"
#include "support/cli_run.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::CliResult;
using testing::RunCli;

// Each test starts the command-line program through RunCli and checks exit status, standard output
// and standard error separately. The help tests take one command's help text as the reference and
// require every other spelling of the request to print the same. The usage tests walk a table that
// pairs an argument list with a fragment standard error must hold. The last test saves a real
// catalogue and runs the program inside its folder, since a bare name beginning with "-" has to be
// resolved there.
TEST(CliVersionTest, PrintsTheProgramAndItsVersion) {
  const CliResult r = RunCli({u"--version"_s});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "albumhound-cli " ALBUMHOUND_VERSION "\n");
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

class CommandHelpTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandHelpTest, HelpCommandAndHelpOptionAgree) {
  const QString command = QString::fromLatin1(GetParam());
  const CliResult help = RunCli({u"help"_s, command});
  EXPECT_EQ(help.exit_code, 0) << help.err.toStdString();
  EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
  // The space after the name is part of the check: for "show" the output must begin "Usage:
  // albumhound-cli show ", so the usage line of a longer name with the same beginning fails.
  EXPECT_TRUE(
      help.out.startsWith("Usage: albumhound-cli " + command.toLatin1() + ' '))
      << help.out.toStdString();
  // After the command, before any other argument and after some.
  for (const QStringList& args :
       {QStringList{command, u"--help"_s}, QStringList{command, u"-h"_s},
        QStringList{command, u"file.cqm"_s, u"--help"_s}}) {
    // The test creates no "file.cqm", so the third list passes only if the help option is answered
    // without needing that file.
    const CliResult option = RunCli(args);
    EXPECT_EQ(option.exit_code, 0) << args.join(u' ').toStdString();
    EXPECT_EQ(option.out, help.out) << args.join(u' ').toStdString();
    EXPECT_TRUE(option.err.isEmpty()) << option.err.toStdString();
  }
}

// "help" is a command like the others here, so "help help" and "help --help" must agree too. A new
// command needs its name in this list to be covered.
INSTANTIATE_TEST_SUITE_P(Commands, CommandHelpTest,
                         ::testing::Values("show", "dump", "pack", "export",
                                           "search", "help"));

TEST(CliHelpTest, ProgramHelpNamesEveryCommand) {
  const CliResult help = RunCli({u"help"_s});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* text :
       {"show FILE", "dump FILE", "pack TEXT_FILE", "export FILE", "search [",
        "help COMMAND", "--version", "Exit status:"}) {
    EXPECT_TRUE(help.out.contains(text)) << text;
  }
  EXPECT_EQ(RunCli({u"--help"_s}).out, help.out);
}

struct UsageCase {
  const char* name;
  QStringList args;
  QByteArray message;  // what standard error must hold
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase. A failing case is then reported by its name.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, GoesToStandardErrorWithStatusTwo) {
  const CliResult r = RunCli(GetParam().args);
  EXPECT_EQ(r.exit_code, 2);
  // Nothing may reach standard output on a usage error, or a script that redirects it would take
  // the message for data.
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
  EXPECT_TRUE(r.err.endsWith('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "Usage: albumhound-cli COMMAND"},
        UsageCase{"UnknownCommand", {u"list"_s}, "unknown command 'list'"},
        UsageCase{"HelpOfUnknownCommand",
                  {u"help"_s, u"list"_s},
                  "no command 'list'"},
        UsageCase{"HelpOfTwoCommands",
                  {u"help"_s, u"show"_s, u"dump"_s},
                  "help COMMAND"},
        UsageCase{"ShowWithoutFile", {u"show"_s}, "show FILE.cqm"},
        UsageCase{"ShowTwoFiles", {u"show"_s, u"a"_s, u"b"_s}, "show FILE"},
        UsageCase{"ShowUnknownOption",
                  {u"show"_s, u"--tree"_s, u"a.cqm"_s},
                  "unknown option '--tree'"},
        UsageCase{
            "DumpUnknownOption", {u"dump"_s, u"-x"_s}, "unknown option '-x'"},
        UsageCase{"PackOneFile", {u"pack"_s, u"a"_s}, "pack TEXT_FILE"},
        UsageCase{"ExportWithoutFile",
                  {u"export"_s, u"--format"_s, u"json"_s},
                  "no FILE.cqm"},
        UsageCase{
            "ExportWithoutFormat", {u"export"_s, u"a.cqm"_s}, "no --format"},
        UsageCase{"ExportUnknownFormat",
                  {u"export"_s, u"a.cqm"_s, u"--format"_s, u"xml"_s},
                  "--format is json or csv, not 'xml'"},
        UsageCase{"ExportFormatWithoutValue",
                  {u"export"_s, u"a.cqm"_s, u"--format"_s},
                  "--format needs a value"},
        UsageCase{
            "ExportTwoFiles",
            {u"export"_s, u"a.cqm"_s, u"b.cqm"_s, u"--format"_s, u"csv"_s},
            "one FILE.cqm"},
        UsageCase{"SearchWithoutWords", {u"search"_s}, "no output file"}));

// A file name that begins with "-" is reached after "--".
TEST(CliDoubleDashTest, EndsTheOptionsOfTheCatalogueCommands) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // One record: level 0, then four cells, of which only the name is filled. That is why show
  // prints a single line below.
  const QByteArray text = "28591\r\n0\r\nArtist One\r\n\r\n\r\n\r\n";
  QString error;
  ASSERT_TRUE(
      SaveCatalogueText(text, dir.filePath(u"-x.cqm"_s), &error, dir.path()))
      << error.toStdString();
  // Encoded before the run and captured by value, so the hook itself only calls chdir and _exit.
  const QByteArray path = QFile::encodeName(dir.path());
  testing::CliOptions in_dir;
  in_dir.in_child = [path] {
    // No check below accepts 99, so a failed chdir shows up as a wrong exit status.
    if (chdir(path.constData()) != 0) _exit(99);
  };
  const CliResult dump = RunCli({u"dump"_s, u"--"_s, u"-x.cqm"_s}, in_dir);
  EXPECT_EQ(dump.exit_code, 0) << dump.err.toStdString();
  EXPECT_EQ(dump.out, text);
  const CliResult show = RunCli({u"show"_s, u"--"_s, u"-x.cqm"_s}, in_dir);
  EXPECT_EQ(show.exit_code, 0) << show.err.toStdString();
  EXPECT_EQ(show.out, "Artist One\n");
  // The file exists, so status 2 here shows that the name alone is read as an option and that "--"
  // made the difference above.
  EXPECT_EQ(RunCli({u"show"_s, u"-x.cqm"_s}, in_dir).exit_code, 2);
}

}  // namespace
}  // namespace albumhound

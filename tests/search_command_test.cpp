// albumhound-cli search, run as a program against tools/test_server.py.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <ostream>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "support/case_name.h"
#include "support/cli_run.h"
#include "support/full_tmpfs.h"
#include "support/qt_printers.h"
#include "support/save_targets.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::CliResult;
using testing::Lines;
using testing::RecordedRequest;
using testing::RunCli;
using testing::TestServerProcess;

// albumhound-cli search ARGS...
// These searches are of the CD database, which is no longer the default.
CliResult RunSearch(const QStringList& args) {
  // The source goes ahead of the caller's arguments, because behind a "--" among them it would be
  // taken for search words.
  return RunCli(QStringList{u"search"_s, u"--source"_s, u"freedb"_s} + args);
}

// The albums of a saved catalogue as "artist / album (tracks)".
QStringList SavedAlbums(const QString& file) {
  CatalogueTree tree;
  QString error;
  // A file that cannot be loaded gives a single "error: ..." entry, so a failed comparison shows
  // the reason instead of an empty list.
  if (!LoadCatalogue(tree, file, &error)) return {u"error: "_s + error};
  QStringList albums;
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist;
       artist = tree.NextSibling(artist)) {
    for (CatalogueNode* album = tree.FirstChild(artist); album;
         album = tree.NextSibling(album)) {
      // The number in brackets is the count of the album's child nodes, its tracks. An artist
      // without albums adds no entry.
      albums.append(tree.GetCell(artist, kName) + u" / "_s +
                    tree.GetCell(album, kName) + u" ("_s +
                    QString::number(tree.ChildCount(album)) + u")"_s);
    }
  }
  return albums;
}

// Runs the real program against a server that each test starts with its own switches. Out() is the
// one output path, so a test can put something there before the search and look at it afterwards.
class SearchCommandTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Starts the server with `switches`; false (and a failure) when it fails.
  bool StartServer(const QStringList& switches = {}) {
    server_ = std::make_unique<TestServerProcess>(testing::TestServerScript(),
                                                  switches);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // here and the result handed back for the caller to assert.
    EXPECT_TRUE(server_->ok()) << server_->error().toStdString();
    return server_->ok();
  }
  // The same, serving the albums of `catalogue` (JSON, as in
  // tests/data/sample_catalogue.json) instead of the sample ones.
  bool StartServerWith(const QByteArray& catalogue) {
    const QString path = dir_.filePath(u"catalogue.json"_s);
    QFile file(path);
    // write() gives -1 on failure, hence the test for a negative number.
    if (!file.open(QIODevice::WriteOnly) || file.write(catalogue) < 0) {
      ADD_FAILURE() << "cannot write " << path.toStdString();
      return false;
    }
    // Closing writes out buffered data, so the server process finds the whole catalogue when it
    // starts.
    file.close();
    return StartServer({u"--catalogue"_s, path});
  }
  // Needs a started server, as does Search() through it; server_ is null until then.
  QString Proxy() const { return QString::fromLatin1(server_->ProxyAddress()); }
  QString Out() const { return dir_.filePath(u"out.cqm"_s); }

  // search --proxy <server> ARGS... -o Out()
  CliResult Search(const QStringList& args) {
    return RunSearch(QStringList{u"--proxy"_s, Proxy()} + args +
                     QStringList{u"-o"_s, Out()});
  }

  // The page numbers of the search requests the server received.
  QList<int> PagesRequested() const {
    // The first page is asked for without a page key, so a target without one counts as page 1.
    // "&page=" is six characters long, so "&page=3" is read from at + 6 as 3. The number must end
    // the target, as toInt() gives 0 when other text follows.
    QList<int> pages;
    for (const RecordedRequest& r : server_->Requests()) {
      const qsizetype at = r.target.indexOf("&page=");
      pages.append(at < 0 ? 1 : r.target.mid(at + 6).toInt());
    }
    return pages;
  }

  QTemporaryDir dir_;
  // Declared after dir_ and so destroyed before it: the server is gone when the folder with its
  // catalogue is removed.
  std::unique_ptr<TestServerProcess> server_;
};

TEST_F(SearchCommandTest, PrintsEveryStatusAndSavesTheAlbums) {
  ASSERT_TRUE(StartServer());
  const CliResult r = Search({u"pink"_s, u"floyd"_s});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  // The whole output is compared, so an extra, missing or reordered status line fails the test.
  EXPECT_EQ(Lines(r.out), (QList<QByteArray>{
                              "4 Albums found",
                              "found \"The Dark Side of the Moon...\"",
                              "found \"Wish You Were Here...\"",
                              "found \"Animals...\"",
                              "found \"The Wall...\"",
                              "Albums showed 4 of 4",
                          }));
  EXPECT_EQ(SavedAlbums(Out()),
            (QStringList{u"Pink Floyd / The Dark Side of the Moon (10)"_s,
                         u"Pink Floyd / Wish You Were Here (5)"_s,
                         u"Pink Floyd / Animals (5)"_s,
                         u"Pink Floyd / The Wall (6)"_s}));
  // Words joined by one blank, artist mode, through the proxy.
  const QList<RecordedRequest> requests = server_->Requests();
  // Asserted, since the next checks index the first request. One request also shows that four
  // albums need no second page.
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].proxy_form);
  EXPECT_TRUE(requests[0].target.contains(
      "/freedb_search.php?words=pink+floyd&allfields=NO&fields[]=artist&"
      "allcats=YES&grouping=none"))
      << requests[0].target.toStdString();
}

struct PagingCase {
  const char* name;
  QStringList args;
  // The closing status, which counts the albums kept against the albums wanted.
  QByteArray last_line;
  // In the order the server received them, so a page fetched twice or out of turn shows up.
  QList<int> pages;
  int albums_saved;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one from SearchCommandTest.
class SearchPagingTest : public SearchCommandTest,
                         public ::testing::WithParamInterface<PagingCase> {};

TEST_P(SearchPagingTest, WalksThePages) {
  const PagingCase& c = GetParam();
  ASSERT_TRUE(StartServer());
  const CliResult r = Search(c.args);
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  // last() needs a list that is not empty, so this stops the test first.
  ASSERT_FALSE(r.out.isEmpty());
  EXPECT_EQ(Lines(r.out).last(), c.last_line);
  EXPECT_EQ(PagesRequested(), c.pages);
  EXPECT_EQ(SavedAlbums(Out()).size(), c.albums_saved);
}

// Pages hold ten albums: the default limit of 20 needs two of them, and all 57 need six. The total
// in the closing status is the smaller of the limit and the number found, so a limit of 5 gives "5
// of 5" and a limit of 100 on seven albums "7 of 7". The filter lowers just the first number: one
// of three albums goes, giving "2 of 3".
INSTANTIATE_TEST_SUITE_P(
    Cli, SearchPagingTest,
    ::testing::Values(PagingCase{"DefaultLimit20",
                                 {u"paging"_s, u"band"_s},
                                 "Albums showed 20 of 20",
                                 {1, 2},
                                 20},
                      PagingCase{"NoLimit",
                                 {u"--no-limit"_s, u"paging"_s, u"band"_s},
                                 "Albums showed 57 of 57",
                                 {1, 2, 3, 4, 5, 6},
                                 57},
                      PagingCase{"Limit5",
                                 {u"--limit"_s, u"5"_s, u"forty"_s, u"winks"_s},
                                 "Albums showed 5 of 5",
                                 {1},
                                 5},
                      PagingCase{"LimitAboveCount",
                                 {u"--limit"_s, u"100"_s, u"seven"_s},
                                 "Albums showed 7 of 7",
                                 {1},
                                 7},
                      PagingCase{"WithoutFilter",
                                 {u"echo"_s, u"twins"_s},
                                 "Albums showed 3 of 3",
                                 {1},
                                 3},
                      PagingCase{"Filter",
                                 {u"--filter"_s, u"echo"_s, u"twins"_s},
                                 "Albums showed 2 of 3",
                                 {1},
                                 2}),
    testing::CaseName());

// With the "#" ending the query, the server saw "sharp" alone and no page
// key: page 1 came twice and the status still said all went well.
TEST_F(SearchCommandTest, SharpInTheWordsKeepsThePages) {
  // The second series matches "sharp" but not "#" or "band". If the rest of the query were lost,
  // 15 albums would be found instead of 12.
  ASSERT_TRUE(StartServerWith(
      R"({"series": [{"artist": "Sharp # Band", "title": "Key {n}",
                      "count": 12, "genre": "jazz"},
                     {"artist": "Sharp Knives", "title": "Cut {n}",
                      "count": 3, "genre": "rock"}]})"));
  const CliResult r = Search({u"--no-limit"_s, u"sharp"_s, u"#"_s, u"band"_s});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_FALSE(r.out.isEmpty());
  EXPECT_EQ(Lines(r.out).first(), "12 Albums found");
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 12 of 12");
  EXPECT_EQ(PagesRequested(), (QList<int>{1, 2}));
  const QStringList saved = SavedAlbums(Out());
  EXPECT_EQ(saved.size(), 12);
  EXPECT_TRUE(saved.contains(u"Sharp # Band / Key 12 (8)"_s))
      << saved.join(u'|').toStdString();
  // A set drops repeated entries, so equal sizes mean that no album was saved twice, as would
  // happen if page 1 came again for page 2.
  EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()).size(), 12);
}

TEST_F(SearchCommandTest, RedirectedPagesAreRead) {
  ASSERT_TRUE(StartServer({u"--redirects"_s, u"3"_s}));
  const CliResult r = Search({u"--no-limit"_s, u"seven"_s, u"seas"_s});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_FALSE(r.out.isEmpty());
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 7 of 7");
  EXPECT_EQ(SavedAlbums(Out()).size(), 7);
  // Seven albums fit on one page; three redirects and the page itself make four requests.
  EXPECT_EQ(server_->Requests().size(), 4);
}

TEST_F(SearchCommandTest, TitleModeAsksForTitlesAndTestsThem) {
  ASSERT_TRUE(StartServer());
  const CliResult r = Search({u"--title"_s, u"wall"_s});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].target.contains("&fields[]=title&"));
  // "wall" is not in the artist's name, so the album survives because the word test looks at
  // titles in this mode too.
  EXPECT_EQ(SavedAlbums(Out()), QStringList{u"Pink Floyd / The Wall (6)"_s});
}

// The word is typed in small letters and the artist begins with a capital, so the match has to
// ignore case beyond ASCII as well.
TEST_F(SearchCommandTest, NonAsciiWordsAndTitles) {
  ASSERT_TRUE(StartServer());
  const CliResult r = Search({u"кино"_s});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(u"found \"Группа крови...\""_s.toUtf8()))
      << r.out.toStdString();
  EXPECT_EQ(SavedAlbums(Out()), QStringList{u"Кино / Группа крови (4)"_s});
}

struct FailureCase {
  const char* name;
  QStringList server_switches;
  QStringList args;
  // The complete standard output, line by line, not just its end.
  QList<QByteArray> out;
  int exit_code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SearchFailureTest : public SearchCommandTest,
                          public ::testing::WithParamInterface<FailureCase> {};

// An older file is put at the output path first. It must come through unchanged, which shows that
// a failed search neither empties nor replaces it.
TEST_P(SearchFailureTest, SavesNothingAndFails) {
  const FailureCase& c = GetParam();
  ASSERT_TRUE(StartServer(c.server_switches));
  {
    // The inner block closes the file, and so writes it out, before the program runs.
    QFile old(Out());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
  }
  const CliResult r = Search(c.args);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(Lines(r.out), c.out);
  EXPECT_TRUE(r.err.contains("nothing saved")) << r.err.toStdString();
  QFile old(Out());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "an older file");
}

// Exit code 3 means that nothing was found, 4 that a page was not usable, and 1 that albums were
// read but none kept. Without a page count the number found is still printed before the failure. A
// limit of 0 passes as an argument and ends like an unusable page, unlike a negative one, which is
// a usage error.
INSTANTIATE_TEST_SUITE_P(
    Cli, SearchFailureTest,
    ::testing::Values(
        FailureCase{"NotFound", {}, {u"no-such-band"_s}, {"Not found"}, 3},
        FailureCase{"NoListMarker",
                    {u"--no-list-marker"_s},
                    {u"pink"_s},
                    {"Check Internet Connection"},
                    4},
        FailureCase{"ErrorPage",
                    {u"--error-page"_s},
                    {u"pink"_s},
                    {"Check Internet Connection"},
                    4},
        FailureCase{"NoPageCount",
                    {u"--no-page-count"_s},
                    {u"pink"_s},
                    {"4 Albums found"},
                    4},
        FailureCase{"LimitZero",
                    {},
                    {u"--limit"_s, u"0"_s, u"pink"_s},
                    {"Check Internet Connection"},
                    4},
        // The server splits words at any white space, the word test only at
        // blanks, so the tab makes one word that no artist holds.
        FailureCase{"WordTestRejectsFirst",
                    {},
                    {u"pink\tfloyd"_s},
                    {"4 Albums found", "found \"The Dark Side of the Moon...\"",
                     "Albums showed 0 of 4"},
                    1}),
    testing::CaseName());

// The filter takes a title beginning with its duplicate mark for a
// duplicate; when that was the only album, an artist alone must not be saved.
TEST_F(SearchCommandTest, FilterThatRemovesEveryAlbumSavesNothing) {
  ASSERT_TRUE(StartServerWith(
      R"({"albums": [{"artist": "Triple Ex", "title": "XXX Live",
                      "genre": "rock", "tracks": [["One", "3:00"]]}]})"));
  {
    QFile old(Out());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
  }
  const CliResult r = Search({u"--filter"_s, u"triple"_s, u"ex"_s});
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_FALSE(r.out.isEmpty());
  // The album was read and counted, so the total is 1; the filter then took it away, which leaves
  // 0 kept.
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 0 of 1");
  EXPECT_TRUE(r.err.contains("no album was kept; nothing saved"))
      << r.err.toStdString();
  QFile old(Out());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "an older file");
}

TEST_F(SearchCommandTest, NoServerMeansCheckInternetConnection) {
  // Holds its own copy of the address, which must outlive the server it came from.
  QString closed_proxy;
  {
    // Started just to get an address and stopped at the end of the block, so that nothing answers
    // there when the search runs.
    TestServerProcess gone(testing::TestServerScript(), {});
    ASSERT_TRUE(gone.ok()) << gone.error().toStdString();
    closed_proxy = QString::fromLatin1(gone.ProxyAddress());
  }
  // Search() would use server_, which this test leaves null, so the whole command line is given
  // here.
  const CliResult r =
      RunSearch({u"--proxy"_s, closed_proxy, u"pink"_s, u"-o"_s, Out()});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(Lines(r.out), QList<QByteArray>{"Check Internet Connection"});
  EXPECT_FALSE(QFile::exists(Out()));
}

// Ctrl+C is the Stop command: the pages read so far are kept and saved.
TEST_F(SearchCommandTest, InterruptStopsAndSavesWhatWasRead) {
  // Page 3 stops after 100 bytes for 60 seconds, longer than the wait for the program to end
  // below, so the search cannot finish by itself in time.
  ASSERT_TRUE(StartServer({u"--fault-page"_s, u"3"_s, u"--stall-after"_s,
                           u"100"_s, u"--stall-seconds"_s, u"60"_s}));
  // RunCli() hands back a finished run, while this test needs the process ID of one still going.
  QProcess cli;
  cli.start(QStringLiteral(ALBUMHOUND_CLI),
            {u"search"_s, u"--source"_s, u"freedb"_s, u"--no-limit"_s,
             u"--proxy"_s, Proxy(), u"paging"_s, u"band"_s, u"-o"_s, Out()});
  ASSERT_TRUE(cli.waitForStarted(10000));
  const QDeadlineTimer deadline(30000);
  // Leaves the loop on the third request or after 30 seconds; the assertion behind it tells the
  // two apart.
  while (server_->Requests().size() < 3 && !deadline.hasExpired()) {
    QThread::msleep(20);
  }
  ASSERT_EQ(server_->Requests().size(), 3);
  QThread::msleep(200);  // page 3 is stalled now
  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  // Ending within 20 seconds, against a stall of 60, shows that the signal broke off the waiting
  // read.
  ASSERT_TRUE(cli.waitForFinished(20000));
  // A process killed by the signal would count as crashed; a normal exit shows that the program
  // handled it.
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  // Pages 1 and 2 give ten albums each. The unfinished third page adds none, and the total stays
  // at the 57 found.
  EXPECT_EQ(Lines(cli.readAllStandardOutput()).last(),
            "Albums showed 20 of 57");
  EXPECT_EQ(PagesRequested(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(SavedAlbums(Out()).size(), 20);
}

// A struct of the same name exists in result_filter_test.cpp; the unnamed namespaces keep the two
// apart.
struct WordsCase {
  const char* name;
  QStringList args;  // "OUT" stands for the output file
  QByteArray words;  // the "words" value the server gets
  bool title;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class SearchWordsTest : public SearchCommandTest,
                        public ::testing::WithParamInterface<WordsCase> {};

// "--" ends the options, so that words may begin with "-" (an artist "-M-").
TEST_P(SearchWordsTest, DoubleDashEndsTheOptions) {
  const WordsCase& c = GetParam();
  ASSERT_TRUE(StartServerWith(
      R"({"albums": [{"artist": "-M-", "title": "Je dis aime",
                      "genre": "pop", "tracks": [["Onde sensuelle", "4:12"]]},
                     {"artist": "--title", "title": "-o",
                      "genre": "misc", "tracks": [["-", "1:00"]]}]})"));
  QStringList args = QStringList{u"--proxy"_s, Proxy()} + c.args;
  // Replaces "OUT" anywhere inside an argument, not just as a whole one, so no search word in the
  // table may contain those capitals.
  args.replaceInStrings(u"OUT"_s, Out());
  // Search() would add an output option of its own at the end, and its place is what these cases
  // are about.
  const CliResult r = RunSearch(args);
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1);
  // Checks the words and the search mode together, so an option wrongly taken for a word, or a
  // word for an option, shows in the request.
  EXPECT_TRUE(requests[0].target.contains(
      "?words=" + c.words +
      "&allfields=NO&fields[]=" + (c.title ? "title" : "artist") + "&allcats="))
      << requests[0].target.toStdString();
  EXPECT_EQ(SavedAlbums(Out()).size(), 1);
}

// After "--" a closing "-o" with a file name still sets the output. In OptionsBeforeTheDashes the
// first "-o" is therefore the word searched for and the second names the file, and "--title" ahead
// of the dashes still switches the mode.
INSTANTIATE_TEST_SUITE_P(
    Cli, SearchWordsTest,
    ::testing::Values(
        // As the usage shows it: the output after the words.
        WordsCase{"OutputAfterTheWords",
                  {u"--"_s, u"-M-"_s, u"-o"_s, u"OUT"_s},
                  "-M-",
                  false},
        WordsCase{"OutputBefore",
                  {u"-o"_s, u"OUT"_s, u"--"_s, u"-M-"_s},
                  "-M-",
                  false},
        WordsCase{"OptionsBeforeTheDashes",
                  {u"--title"_s, u"--"_s, u"-o"_s, u"-o"_s, u"OUT"_s},
                  "-o",
                  true},
        // An option's name after "--" is a word, and so is a second -o.
        WordsCase{"OptionNamesAreWords",
                  {u"-o"_s, u"OUT"_s, u"--"_s, u"--title"_s},
                  "--title",
                  false}),
    testing::CaseName());

struct TargetCase {
  const char* name;
  testing::TargetKind kind;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class SearchTargetTest : public SearchCommandTest,
                         public ::testing::WithParamInterface<TargetCase> {};

// Saving used to rename the new file over a FIFO or a device (as root,
// /dev/full became a file). Refused before any page is asked for.
TEST_P(SearchTargetTest, OutputThatIsNotARegularFileIsRefused) {
  const testing::TargetKind kind = GetParam().kind;
  ASSERT_TRUE(StartServer());
  // Made at the output path itself, before the program starts.
  ASSERT_TRUE(testing::MakeTarget(Out(), kind));
  const CliResult r = Search({u"pink"_s, u"floyd"_s});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  // Stops at the opening bracket, because the text inside it differs from kind to kind.
  EXPECT_TRUE(r.err.contains("Cannot save the catalogue " +
                             QFile::encodeName(Out()) +
                             ": not a regular file ("))
      << r.err.toStdString();
  // No request arrived, so the refusal came before the search and not when saving.
  EXPECT_TRUE(server_->Requests().isEmpty());
  // The target is still the same kind of thing, so it was neither removed nor renamed over.
  EXPECT_TRUE(testing::IsStillTarget(Out(), kind));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, SearchTargetTest,
    ::testing::Values(TargetCase{"Fifo", testing::TargetKind::kFifo},
                      TargetCase{"Folder", testing::TargetKind::kFolder},
                      TargetCase{"Socket", testing::TargetKind::kSocket},
                      TargetCase{"LinkToFifo",
                                 testing::TargetKind::kLinkToFifo}),
    testing::CaseName());

// The albums are read, but the disk of the output is full: the old file
// stays as it was and the tool says why.
// "-o -": the catalogue file's bytes on standard output, the status lines
// beside them on standard error.
TEST_F(SearchCommandTest, DashWritesTheCatalogueToStandardOutput) {
  ASSERT_TRUE(StartServer());
  // Search() would add "-o" with a file, so the arguments are spelled out.
  const CliResult r = RunSearch(
      {u"--proxy"_s, Proxy(), u"pink"_s, u"floyd"_s, u"-o"_s, u"-"_s});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  // With the catalogue on standard output, the status lines have to begin on standard error.
  EXPECT_TRUE(r.err.startsWith("4 Albums found\n")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Albums showed 4 of 4\n"));
  const QString saved = dir_.filePath(u"from_stdout.cqm"_s);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The captured bytes go to a file unchanged and through the normal loader, so any status text
  // mixed into them would become part of the catalogue being read.
  file.write(r.out);
  file.close();
  EXPECT_EQ(SavedAlbums(saved).size(), 4)
      << SavedAlbums(saved).join(u'\n').toStdString();
  // "-" must not be taken for a file name, so neither the working folder nor the temporary one may
  // hold such a file.
  EXPECT_FALSE(QFile::exists(u"-"_s));
  EXPECT_TRUE(QDir(dir_.path()).entryList({u"-"_s}).isEmpty());
}

// A terminal gets no binary file: refused before anything is asked.
TEST_F(SearchCommandTest, DashRefusesATerminal) {
  ASSERT_TRUE(StartServer());
  testing::CliOptions on_terminal;
  // Runs in the child and puts a pseudo-terminal in place of its standard output. The controller
  // end is left open, since closing it would hang up the terminal.
  on_terminal.in_child = [] {
    int controller = -1;
    int terminal = -1;
    if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0 ||
        dup2(terminal, STDOUT_FILENO) < 0) {
      // _exit() leaves the child without running exit handlers or flushing buffers copied from the
      // test process. 99 differs from the expected 2, so a failed setup is not mistaken for the
      // refusal.
      _exit(99);
    }
  };
  const CliResult r =
      RunCli({u"search"_s, u"--source"_s, u"freedb"_s, u"--proxy"_s, Proxy(),
              u"pink"_s, u"-o"_s, u"-"_s},
             on_terminal);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.err.contains("will not write a catalogue file to a terminal"))
      << r.err.toStdString();
  EXPECT_TRUE(server_->Requests().isEmpty());
}

TEST_F(SearchCommandTest, FullDiskKeepsTheOldOutputAndSaysWhy) {
  testing::SmallTmpfs disk;
  QString why;
  // Where the small file system cannot be mounted, the test is skipped with the reason and does
  // not fail.
  if (!disk.Mount(&why)) GTEST_SKIP() << why.toStdString();
  ASSERT_TRUE(StartServer());
  const QString out = disk.FilePath(u"out.cqm"_s);
  const QByteArray before = "the good old catalogue";
  {
    // Written and closed before the disk is filled; afterwards there would be no room for it.
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(before), before.size());
  }
  ASSERT_TRUE(disk.Fill());
  const CliResult r =
      RunSearch({u"--proxy"_s, Proxy(), u"pink"_s, u"floyd"_s, u"-o"_s, out});
  EXPECT_EQ(r.exit_code, 1);
  // The system's own error text has to reach the user, as the last thing on standard error.
  EXPECT_TRUE(r.err.endsWith("Cannot save the catalogue " +
                             QFile::encodeName(out) +
                             ": No space left on device\n"))
      << r.err.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  // Hidden files are listed as well, so a temporary file left behind by the failed save would show
  // up beside these two.
  EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{u"filler"_s, u"out.cqm"_s}));
}

struct UsageCase {
  const char* name;
  QStringList args;  // "OUT" stands for the output file
  QByteArray message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class SearchUsageTest : public SearchCommandTest,
                        public ::testing::WithParamInterface<UsageCase> {};

// No server is started and no proxy set: bad arguments have to be noticed before anything is asked
// for. The message names the mistake, the usage follows on standard error, and the exit code is 2
// in every case.
TEST_P(SearchUsageTest, RefusesBadArguments) {
  QStringList args = GetParam().args;
  // Cases without "OUT" pass through unchanged, which is how the missing output file is tested.
  args.replaceInStrings(u"OUT"_s, Out());
  const CliResult r = RunSearch(args);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Usage: albumhound-cli search"));
  EXPECT_FALSE(QFile::exists(Out()));
}

// A word made up of blanks counts as no word, and an empty proxy as a missing one. "-2" after
// "--limit" is read as its value, so the complaint is about the limit and not about an unknown
// option. In the last case the output option is recognized behind "--" as well, which leaves no
// words to search for.
INSTANTIATE_TEST_SUITE_P(
    Cli, SearchUsageTest,
    ::testing::Values(
        UsageCase{"NoOutput", {u"pink"_s}, "no output file"},
        UsageCase{"OutputWithoutName", {u"pink"_s, u"-o"_s}, "-o needs"},
        UsageCase{"NoWords", {u"-o"_s, u"OUT"_s}, "no search words"},
        UsageCase{"BlankWords", {u" "_s, u"-o"_s, u"OUT"_s}, "no search words"},
        UsageCase{"LimitNotANumber",
                  {u"--limit"_s, u"many"_s, u"pink"_s, u"-o"_s, u"OUT"_s},
                  "--limit needs"},
        UsageCase{"LimitNegative",
                  {u"--limit"_s, u"-2"_s, u"pink"_s, u"-o"_s, u"OUT"_s},
                  "--limit needs"},
        UsageCase{"LimitAndNoLimit",
                  {u"--limit"_s, u"5"_s, u"--no-limit"_s, u"pink"_s, u"-o"_s,
                   u"OUT"_s},
                  "exclude each other"},
        UsageCase{"EmptyProxy",
                  {u"--proxy"_s, u""_s, u"pink"_s, u"-o"_s, u"OUT"_s},
                  "--proxy needs"},
        UsageCase{"UnknownOption",
                  {u"--artist"_s, u"pink"_s, u"-o"_s, u"OUT"_s},
                  "unknown option '--artist'"},
        // Without "--" a word that begins with "-" is an option.
        UsageCase{"DashWordWithoutDoubleDash",
                  {u"-M-"_s, u"-o"_s, u"OUT"_s},
                  "unknown option '-M-'"},
        UsageCase{"OnlyTheOutputAfterTheDashes",
                  {u"--"_s, u"-o"_s, u"OUT"_s},
                  "no search words"}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

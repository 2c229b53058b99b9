/*
 * Runs RunSearch against a fake window, a scripted page fetcher and a scripted connection dialog,
 * then compares what the run left behind with what the served pages should give. Pages are
 * generated as HTML whose album titles carry page number and position, so the titles in the
 * window's tree show which pages were read and how far. The fixture shares one stop flag and one
 * window between the test and the run; callbacks set the flag or call back into the run while a
 * download or a window message is in progress. A test has to script the fetcher before it starts
 * the run, because an unscripted fetcher answers with no bytes. Further tests cover the history
 * list, the control byte conversion and the page arithmetic without a run.
 */
#include "search/search_driver.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "search/connection_dialog.h"
#include "search/page_fetcher.h"
#include "search/search_query.h"
#include "settings/settings.h"
#include "support/case_name.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::FakeHistoryList;
using testing::FakeSearchWindow;

// ---------------------------------------------------------------------------
// Result pages in the layout of the CD database's web search:
//
//   <h2>One list</h2>
//   <p>57 result(s) found displayed on 6 page(s).</p>
//   <table><tr><td><a href="...">Artist / Title</a></td></tr></table>
//   <table><tr><td>Tracks: 2<br>Total time: 8:16<br>Year: 1973<br>
//       Disc-ID: rock / 1a2b3c04</td><td rowspan="2">details</td></tr>
//     <TR><td colspan="3"><table>...</table></td></TR>
//     <tr><td>1.</td><td>Track title</td><td>4:05</td></tr> ...
//   </table>

struct TestAlbum {
  // Matches the fixture's search words apart from case, so an unedited album passes the word test.
  // Tests that want the test to fail replace this field.
  QByteArray artist = "Pink Floyd";
  QByteArray title;
  QList<QByteArray> track_titles = {"Speak", "Breathe"};
  // Paired with track_titles by index. A list shorter than the titles is allowed: AlbumBlock reads
  // it with value(), which gives an empty time past the end.
  QList<QByteArray> track_times = {"4:05", "4:11"};
};

// Builds the two tables of one album: first the "artist / title" link, then the details with one
// row per track. The track count comes from track_titles, so the announced number agrees with the
// rows; total time, year and disc ID are the same for each album and can't tell albums apart.
QByteArray AlbumBlock(const TestAlbum& album) {
  QByteArray block = "<table width=\"100%\"><tr><td><b><a href=\"/x\">" +
                     album.artist + " / " + album.title +
                     "</a></b></td></tr></table>\n";
  block += "<table border=0><tr><td>Tracks: " +
           QByteArray::number(album.track_titles.size()) +
           "<br>Total time: 8:16<br>Year: 1973<br>Disc-ID: rock / 1a2b3c04"
           "</td><td rowspan=\"2\"><a href=\"/d\">details</a></td></tr>\n"
           "<TR><td colspan=\"3\"><table><tr><td>links</td></tr></table>"
           "</td></TR>\n";
  for (int i = 0; i < album.track_titles.size(); ++i) {
    // Rows are numbered from 1 while the lists are indexed from 0.
    block += "<tr><td>" + QByteArray::number(i + 1) + ".</td><td>" +
             album.track_titles[i] + "</td><td>" + album.track_times.value(i) +
             "</td></tr>\n";
  }
  block += "</table>\n";
  return block;
}

QByteArray PageHeader(const QByteArray& count_line) {
  return "<html><body><h2>One list</h2>\n<p>" + count_line + "</p>\n";
}

// PagingTest calls this again with the same arguments to find and replace the line inside a
// finished page, so both uses must yield identical bytes.
QByteArray CountLine(int results, int pages) {
  return QByteArray::number(results) + " result(s) found displayed on " +
         QByteArray::number(pages) + " page(s).";
}

// Page `page` of a search with `results` results, as the site serves it:
// ten albums a page, the last page holding the rest. Titles are "P<page>
// A<index>", so a test can tell which album came from where.
QByteArray ResultPage(int results, int pages, int page,
                      const std::function<void(int, TestAlbum&)>& edit = {}) {
  // The page count goes into the text as given and isn't checked against the results, which lets a
  // test announce a number that doesn't fit.
  QByteArray text = PageHeader(CountLine(results, pages));
  // With 57 results, page 6 starts at index 50 and the loop stops at 57, which leaves seven
  // albums. A page past the end gets the header and no albums.
  const int first = (page - 1) * 10;
  for (int i = first; i < results && i < first + 10; ++i) {
    TestAlbum album;
    // The index in the title restarts at 1 on each page, while the track times below use the
    // running index i. The fifth album of page 3 is therefore "P3 A5" with times 24:00 and 24:30.
    album.title = "P" + QByteArray::number(page) + " A" +
                  QByteArray::number(i - first + 1);
    // Distinct track times, so that the duplicate removal keeps them all.
    album.track_times = {QByteArray::number(i) + ":00",
                         QByteArray::number(i) + ":30"};
    // Runs after the defaults are set, so an edit can override title and times as well. It
    // receives the position on the page counted from 1, the same number as in the title.
    if (edit) edit(i - first + 1, album);
    text += AlbumBlock(album);
  }
  return text + "</body></html>\n";
}

// The page number a fetched URL asks for (1 for the first page).
int PageOf(const QByteArray& url) {
  // The 6 below is the length of "&page=". Cutting at '#' drops a fragment, since toInt() gives 0
  // when other characters follow the digits.
  const qsizetype at = url.indexOf("&page=");
  if (at < 0) return 1;
  return url.mid(at + 6).split('#').first().toInt();
}

// Serves pages from a function of the page number and records the requests.
class ScriptedFetcher : public PageFetcher {
 public:
  // The URL is recorded before the callbacks run, so a fetch during which a test sets the stop
  // flag still counts as a request.
  QByteArray FetchPage(const QByteArray& url) override {
    urls.append(url);
    if (on_fetch) on_fetch(PageOf(url));
    return serve ? serve(PageOf(url)) : QByteArray();
  }

  // Keeps request order and repeats, so a first page that was fetched again shows up as {1, 1}.
  QList<int> Pages() const {
    QList<int> pages;
    for (const QByteArray& url : urls) pages.append(PageOf(url));
    return pages;
  }

  // Left unset, each fetch returns no bytes, which the driver treats as a page that did not
  // arrive.
  std::function<QByteArray(int)> serve;
  std::function<void(int)> on_fetch;  // runs before serve, as the download
  QList<QByteArray> urls;
};

// Stands in for the user's answer: true means a dial-up was started and makes the driver ask for
// the first page once more, false makes it give up. The counter shows whether the dialog was
// opened at all.
class ScriptedDialog : public ConnectionDialog {
 public:
  bool Run() override {
    ++runs;
    return dial_up_started;
  }
  bool dial_up_started = false;
  int runs = 0;
};

// Walks artists and, below each, albums; the tracks one level deeper are left out. Titles come in
// tree order, so comparing the list checks order as well as content. An empty tree gives an empty
// list.
QStringList AlbumTitles(const CatalogueTree& tree) {
  QStringList titles;
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist;
       artist = tree.NextSibling(artist)) {
    for (CatalogueNode* album = tree.FirstChild(artist); album;
         album = tree.NextSibling(album)) {
      titles.append(tree.GetCell(album, kName));
    }
  }
  return titles;
}

// The titles "P<page> A1" ... "P<page> A<count>".
QStringList TitlesOfPage(int page, int count) {
  QStringList titles;
  for (int i = 1; i <= count; ++i) {
    titles.append(QStringLiteral("P%1 A%2").arg(page).arg(i));
  }
  return titles;
}

class SearchDriverTest : public ::testing::Test {
 protected:
  // The words are lower case while the generated artist is "Pink Floyd", so tests that expect
  // albums also rely on the word test ignoring case. The status text is a marker that shows
  // whether a run touched the status line.
  SearchDriverTest() {
    window.search_text = QStringLiteral("pink floyd");
    window.status = QStringLiteral("previous");
  }

  // One artist with one album, to see whether a run replaced the catalogue.
  void AddOldAlbum() {
    // A null parent puts the artist on the top level, where AlbumTitles starts its walk.
    CatalogueTree& tree = window.tree;
    CatalogueNode* artist = tree.InsertNode(nullptr);
    tree.SetCell(artist, kName, QStringLiteral("Old Artist"));
    tree.SetCell(tree.InsertNode(artist), kName, QStringLiteral("Old Album"));
  }

  // Hands the fixture's own members to the driver, so a callback that changes stop or reads window
  // during the run sees and affects the running search.
  SearchEnd Run() { return RunSearch(window, fetcher, dialog, settings, stop); }

  // Every end leaves the idle look behind.
  void ExpectIdle() {
    EXPECT_FALSE(window.stop_visible);
    EXPECT_FALSE(window.wait_cursor);
  }

  FakeSearchWindow window;
  ScriptedFetcher fetcher;
  ScriptedDialog dialog;
  Settings settings;
  StopFlag stop{false};
};

// ---------------------------------------------------------------------------
// Page arithmetic and the ends that follow the first page.

struct PagingCase {
  // Printed by PrintTo to identify the case when a test fails.
  const char* name;
  // A null array, written as {}, keeps the line that ResultPage produced.
  QByteArray count_line;  // of every page; empty: the usual one
  int results;            // albums the site has
  int pages;              // pages the site announces
  // When false, max_album has no effect: WorkedExampleNoLimit reads 57 albums although max_album
  // is 20.
  bool limit;             // MaxAlbumCheck
  // With the limit on, zero and negative values end the run as kNoConnection after the first page,
  // before an album is read.
  int max_album;
  SearchEnd end;
  QString status;
  QList<int> pages_fetched;
  // Entry 0 belongs to page 1. The list stays empty for cases that end without reading albums, and
  // the test returns before using it there.
  QList<int> albums_per_page;  // read from pages 1, 2, ...
  // Counts the pages needed after the limit, not the pages announced: 40 albums on 4 pages with a
  // limit of 5 give 1. A search announced as a single page leaves the bar's maximum alone.
  int progress_maximum;        // 100: never set
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PagingCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class PagingTest : public SearchDriverTest,
                   public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingTest, ReadsTheExpectedAlbumsAndEnds) {
  const PagingCase& c = GetParam();
  settings.MaxAlbumCheck = c.limit;
  settings.MaxAlbum = c.max_album;
  AddOldAlbum();
  // Serves the same scripted site for whatever page the driver asks for, so pages beyond the
  // expected ones would be delivered too and show up in Pages() and in the titles.
  fetcher.serve = [&c](int page) {
    QByteArray text = ResultPage(c.results, c.pages, page);
    // Swaps the count line in the finished page; heading and albums stay, so the cases differ in
    // the count text alone.
    if (!c.count_line.isNull()) {
      text.replace(CountLine(c.results, c.pages), c.count_line);
    }
    return text;
  };

  EXPECT_EQ(Run(), c.end);

  EXPECT_EQ(window.status, c.status);
  EXPECT_EQ(fetcher.Pages(), c.pages_fetched);
  EXPECT_EQ(window.progress_maximum, c.progress_maximum);
  ExpectIdle();
  // The other ends must leave the previous catalogue in place. The dialog stays closed as well,
  // since text did arrive from the site.
  if (c.end != SearchEnd::kAlbumsRead) {
    EXPECT_EQ(AlbumTitles(window.tree), QStringList{u"Old Album"_s});
    EXPECT_EQ(dialog.runs, 0);
    return;
  }
  // For albums per page {10, 5} this gives P1 A1 to P1 A10 followed by P2 A1 to P2 A5. The old
  // album isn't in the list, so the comparison also proves that the run replaced the catalogue.
  QStringList expected;
  for (int page = 1; page <= c.albums_per_page.size(); ++page) {
    expected += TitlesOfPage(page, c.albums_per_page[page - 1]);
  }
  EXPECT_EQ(AlbumTitles(window.tree), expected);
  // The bar is reset at the end even if it was moved while later pages were read.
  EXPECT_EQ(window.progress_position, 0);
  // The count before the limit was shown on the way.
  EXPECT_TRUE(window.status_history.contains(QString::number(c.results) +
                                             QStringLiteral(" Albums found")));
}

// The values are positional and must follow the field order of PagingCase. Worked example: 57
// albums with a limit of 20 leave 20 to read, which needs two pages of ten, so pages 1 and 2 are
// fetched and the bar's maximum is 2. With a limit of 15 page 2 is still fetched but cut after
// five albums. In NoPageCount the text "page(s)" is missing, so the run ends with the album count
// as its last status.
INSTANTIATE_TEST_SUITE_P(
    Pages, PagingTest,
    ::testing::Values(PagingCase{"WorkedExampleLimit20",
                                 {},
                                 57,
                                 6,
                                 true,
                                 20,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 20 of 20"_s,
                                 {1, 2},
                                 {10, 10},
                                 2},
                      PagingCase{"WorkedExampleNoLimit",
                                 {},
                                 57,
                                 6,
                                 false,
                                 20,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 57 of 57"_s,
                                 {1, 2, 3, 4, 5, 6},
                                 {10, 10, 10, 10, 10, 7},
                                 6},
                      PagingCase{"LimitCutsPageTwo",
                                 {},
                                 57,
                                 6,
                                 true,
                                 15,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 15 of 15"_s,
                                 {1, 2},
                                 {10, 5},
                                 2},
                      PagingCase{"FullLastPage",
                                 {},
                                 20,
                                 2,
                                 false,
                                 20,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 20 of 20"_s,
                                 {1, 2},
                                 {10, 10},
                                 2},
                      PagingCase{"SevenOnOnePage",
                                 {},
                                 7,
                                 1,
                                 true,
                                 20,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 7 of 7"_s,
                                 {1},
                                 {7},
                                 100},
                      PagingCase{"MaxAlbumFive",
                                 {},
                                 40,
                                 4,
                                 true,
                                 5,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 5 of 5"_s,
                                 {1},
                                 {5},
                                 1},
                      PagingCase{"MaxAlbumZero",
                                 {},
                                 40,
                                 4,
                                 true,
                                 0,
                                 SearchEnd::kNoConnection,
                                 u"Check Internet Connection"_s,
                                 {1},
                                 {},
                                 100},
                      PagingCase{"NegativeMaxAlbumLikeZero",
                                 {},
                                 40,
                                 4,
                                 true,
                                 -3,
                                 SearchEnd::kNoConnection,
                                 u"Check Internet Connection"_s,
                                 {1},
                                 {},
                                 100},
                      PagingCase{"MaxAlbumZeroWithoutLimit",
                                 {},
                                 7,
                                 1,
                                 false,
                                 0,
                                 SearchEnd::kAlbumsRead,
                                 u"Albums showed 7 of 7"_s,
                                 {1},
                                 {7},
                                 100},
                      PagingCase{"CountZero",
                                 "0 result(s) found displayed on 0 page(s).",
                                 0,
                                 0,
                                 true,
                                 20,
                                 SearchEnd::kNotFound,
                                 u"Not found"_s,
                                 {1},
                                 {},
                                 100},
                      PagingCase{"CountMissing",
                                 "nothing found",
                                 7,
                                 1,
                                 true,
                                 20,
                                 SearchEnd::kNotFound,
                                 u"Not found"_s,
                                 {1},
                                 {},
                                 100},
                      PagingCase{"NoPageCount",
                                 "57 result(s) found displayed on 6 pages",
                                 57,
                                 6,
                                 true,
                                 20,
                                 SearchEnd::kNoPageCount,
                                 u"57 Albums found"_s,
                                 {1},
                                 {},
                                 100}),
    testing::CaseName());

// The page has neither the list heading nor albums and ends like a missing connection. Compare
// CountMissing above, where heading and albums are there but the count isn't, and the end is
// kNotFound.
TEST_F(SearchDriverTest, FirstPageWithoutListEndsWithCheckConnection) {
  AddOldAlbum();
  fetcher.serve = [](int) {
    return QByteArray("<html><body>Service unavailable</body></html>");
  };
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_EQ(window.status, u"Check Internet Connection"_s);
  EXPECT_EQ(dialog.runs, 0);  // text arrived, so no dial-up is offered
  EXPECT_EQ(AlbumTitles(window.tree), QStringList{u"Old Album"_s});
  ExpectIdle();
}

TEST_F(SearchDriverTest, RunLooksBusyWhileFetching) {
  // Called from inside FetchPage, so these checks see the window as it is during a download. By
  // the first fetch the fixture's "previous" status must already be gone. While page 3 is fetched
  // the bar stands at 2.
  fetcher.on_fetch = [this](int page) {
    EXPECT_TRUE(window.stop_visible) << "page " << page;
    EXPECT_TRUE(window.wait_cursor) << "page " << page;
    EXPECT_TRUE(window.status.isEmpty() || page > 1);
    // The bar shows the page read last.
    if (page > 1) {
      EXPECT_EQ(window.progress_position, page - 1);
    }
  };
  // Without this the default limit could end the run before page 4, and the message count below
  // would not hold.
  settings.MaxAlbumCheck = false;
  fetcher.serve = [](int page) { return ResultPage(35, 4, page); };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  // One message before each album of page 1 and before each later page.
  EXPECT_EQ(window.messages_processed, 10 + 3);
  ExpectIdle();
}

// Each run of blanks shrinks to one, including those at the ends: " pink   floyd  " searches as "
// pink floyd ", not as the trimmed words. The URL of page 2 is derived from the first URL, and
// both are compared as the ANSI bytes handed to the fetcher.
TEST_F(SearchDriverTest, UrlsComeFromCollapsedWordsAndMode) {
  for (const SearchMode mode :
       {SearchMode::kArtist, SearchMode::kTitle, SearchMode::kNeither}) {
    // A new window and fetcher for each mode keep the recorded URLs of one search apart from those
    // of the next.
    FakeSearchWindow w;
    w.search_text = QStringLiteral(" pink   floyd  ");
    w.mode = mode;
    ScriptedFetcher f;
    settings.MaxAlbumCheck = false;
    // Leading blank: the word test passes everything, in either mode.
    f.serve = [](int page) { return ResultPage(15, 2, page); };
    EXPECT_EQ(RunSearch(w, f, dialog, settings, stop), SearchEnd::kAlbumsRead);
    const QString first = BuildSearchUrl(QStringLiteral(" pink floyd "), mode);
    EXPECT_EQ(f.urls,
              (QList<QByteArray>{ToAnsi(first), ToAnsi(PageUrl(first, 2))}));
  }
}

// ---------------------------------------------------------------------------
// The word test, Stop and the text of later pages.

TEST_F(SearchDriverTest, FailedWordTestOnPageOneEndsTheRun) {
  // The fourth album has a foreign artist. The run keeps the three before it, ignores the six
  // after it and asks for no further page, yet still ends as kAlbumsRead.
  fetcher.serve = [](int page) {
    return ResultPage(57, 6, page, [](int index, TestAlbum& album) {
      if (index == 4) album.artist = "Someone Else";
    });
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(AlbumTitles(window.tree), TitlesOfPage(1, 3));
  EXPECT_EQ(fetcher.Pages(), QList<int>{1});
  // A message is processed before an album is examined, so the failing fourth album counts too.
  EXPECT_EQ(window.messages_processed, 4);
  // The 20 is the default album limit: this test leaves settings untouched, so the expectation
  // changes if that default does.
  EXPECT_EQ(window.status, u"Albums showed 3 of 20"_s);
  ExpectIdle();
}

TEST_F(SearchDriverTest, FailedWordTestOnPageTwoFetchesNoMorePages) {
  settings.MaxAlbumCheck = false;
  fetcher.serve = [](int page) {
    // The page number is captured by value because the edit must hit page 2 alone; the index
    // restarts on each page and would match album 6 of page 1 as well.
    return ResultPage(57, 6, page, [page](int index, TestAlbum& album) {
      if (page == 2 && index == 6) album.artist = "Someone Else";
    });
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(AlbumTitles(window.tree), TitlesOfPage(1, 10) + TitlesOfPage(2, 5));
  EXPECT_EQ(fetcher.Pages(), (QList<int>{1, 2}));
  EXPECT_EQ(window.status, u"Albums showed 15 of 57"_s);
}

TEST_F(SearchDriverTest, StopWhilePageThreeDownloadsKeepsWhatArrived) {
  settings.MaxAlbumCheck = false;
  // Built once up front so that the cut can be located; the albums on page 3 have running indexes
  // 20 to 29.
  const QByteArray page3 = ResultPage(57, 6, 3);
  // The download ends inside the second track row of the fifth album.
  const qsizetype cut = page3.indexOf("24:30");
  // Makes sure the cut lies behind the fifth title. A time that wasn't found would give -1 and
  // stop the test here.
  ASSERT_GT(cut, page3.indexOf("P3 A5"));
  // Setting the flag and returning a shortened text together imitate a download that Stop broke
  // off. The captured locals stay valid because the run finishes inside this test.
  fetcher.serve = [&](int page) {
    if (page != 3) return ResultPage(57, 6, page);
    stop = true;  // the Stop command during the download
    return page3.left(cut);
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(fetcher.Pages(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(AlbumTitles(window.tree),
            TitlesOfPage(1, 10) + TitlesOfPage(2, 10) + TitlesOfPage(3, 5));
  // Ten, ten and five: the album whose second track row is incomplete still counts, while the rest
  // of page 3 never arrived.
  EXPECT_EQ(window.status, u"Albums showed 25 of 57"_s);
  EXPECT_EQ(window.progress_position, 0);
  ExpectIdle();
}

// A page whose last album claims 999 tracks and pads its rows with the
// start of a tag, never ending a row: read in one pass, so that the Stop
// given before its first album ends the run right after the page.
TEST_F(SearchDriverTest, StopDuringAPageOfUnendedRowsEndsAfterThatPage) {
  // Starts from a normal page of ten albums, removes the closing tags and then the tenth album,
  // and puts a hand-written album in its place. Its details open a track row that is never closed.
  QByteArray page = ResultPage(20, 2, 1);
  page.truncate(page.indexOf("</body>"));
  page.truncate(page.lastIndexOf("<table width"));  // nine albums stay
  page +=
      "<table><tr><td>Pink Floyd / Rows</td></tr></table><table><tr><td>"
      "Tracks: 999 "
      "x</td><td>c</td></tr><tr><td><table></table></td></tr><tr><td>";
  // 4194304 bytes. Looking through this padding again for each of the 999 claimed tracks would
  // mean going over about 3.9 GiB, which is why the reader has to get by with one pass.
  const qsizetype padded = 4 << 20;
  // Leaves room for one byte of overshoot, as the loop adds two at a time, and for the eight bytes
  // of the closing tag, so the large buffer isn't reallocated.
  page.reserve(padded + 16);
  while (page.size() < padded) page += "<t";
  page += "</table>";
  fetcher.serve = [&](int) { return page; };
  // The first message comes before the first album of page 1, so the flag is set while the page is
  // already complete. Its ten albums are still read; what Stop prevents is the fetch of page 2.
  window.on_message = [this] { stop = true; };

  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(fetcher.Pages(), QList<int>{1});
  QStringList titles = TitlesOfPage(1, 9);
  titles.append(u"Rows"_s);
  EXPECT_EQ(AlbumTitles(window.tree), titles);
  CatalogueNode* artist = window.tree.FirstTopLevel();
  // The albums share one artist, so they are siblings under the first top-level node and the
  // padded one is the last of them.
  CatalogueNode* padded_album = window.tree.FirstChild(artist);
  while (window.tree.NextSibling(padded_album) != nullptr) {
    padded_album = window.tree.NextSibling(padded_album);
  }
  // A node is made for each claimed track even though none of the rows ends.
  EXPECT_EQ(window.tree.ChildCount(padded_album), 999);
  EXPECT_EQ(window.status, u"Albums showed 10 of 20"_s);
  ExpectIdle();
}

TEST_F(SearchDriverTest, StopDuringFirstPageShowsStopped) {
  AddOldAlbum();
  // The first 30 bytes end right after the heading and its line break, so the count line is
  // missing. Without Stop such a page would not count as a usable result; with it the end must be
  // kStopped, and the old catalogue stays.
  fetcher.serve = [this](int page) {
    stop = true;
    return ResultPage(57, 6, page).left(30);
  };
  EXPECT_EQ(Run(), SearchEnd::kStopped);
  EXPECT_EQ(window.status, u"Stopped"_s);
  EXPECT_EQ(AlbumTitles(window.tree), QStringList{u"Old Album"_s});
  ExpectIdle();
}

TEST_F(SearchDriverTest, StopBeforeTheRunIsCleared) {
  // The run has to reset the flag when it starts, otherwise a stale Stop would end it at its first
  // page.
  stop = true;  // a tap on Stop while no search ran
  fetcher.serve = [](int page) { return ResultPage(7, 1, page); };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(window.status, u"Albums showed 7 of 7"_s);
}

// Control bytes in page 1 reach the catalogue unchanged, while those in later pages become blanks
// one for one, so CR LF turns into two blanks.
TEST_F(SearchDriverTest, OnlyLaterPagesHaveControlsNormalised) {
  settings.MaxAlbumCheck = false;
  fetcher.serve = [](int page) {
    return ResultPage(12, 2, page, [](int index, TestAlbum& album) {
      if (index == 1) album.track_titles[0] = "Line\r\nbreak\tand tab";
    });
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  CatalogueTree& tree = window.tree;
  CatalogueNode* artist = tree.FirstTopLevel();
  ASSERT_NE(artist, nullptr);
  // Page 1 fills album positions 0 to 9 under the artist, so position 10 is the first album of
  // page 2. The first child of an album is its first track, the one edited above.
  CatalogueNode* on_page1 = tree.FirstChild(tree.ChildAt(artist, 0));
  CatalogueNode* on_page2 = tree.FirstChild(tree.ChildAt(artist, 10));
  EXPECT_EQ(tree.GetCell(on_page1, kName), u"Line\r\nbreak\tand tab"_s);
  EXPECT_EQ(tree.GetCell(on_page2, kName), u"Line  break and tab"_s);
}

// A5 and A6 differ from A2 by one second per track and are still taken as duplicates, while the
// other albums lie a minute or more apart and stay. The first of the group survives, and the
// summary counts the five that are left against the seven found.
TEST_F(SearchDriverTest, FilterRemovesDuplicatesBeforeTheSummary) {
  settings.Filter = true;
  fetcher.serve = [](int page) {
    return ResultPage(7, 1, page, [](int index, TestAlbum& album) {
      // A5 and A6 repeat the track times of A2.
      if (index == 5 || index == 6) album.track_times = {"1:01", "1:29"};
      if (index == 2) album.track_times = {"1:00", "1:30"};
    });
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(AlbumTitles(window.tree),
            (QStringList{u"P1 A1"_s, u"P1 A2"_s, u"P1 A3"_s, u"P1 A4"_s,
                         u"P1 A7"_s}));
  EXPECT_EQ(window.status, u"Albums showed 5 of 7"_s);
  ExpectIdle();
}

// The same kind of text on page 1 would end the run as kNoConnection. On a later page it ends the
// reading quietly: the twenty albums already read stay and page 4 isn't requested.
TEST_F(SearchDriverTest, LaterPageWithoutListEndsNormally) {
  settings.MaxAlbumCheck = false;
  fetcher.serve = [](int page) {
    return page == 3 ? QByteArray("<html>Error</html>")
                     : ResultPage(57, 6, page);
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(fetcher.Pages(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(window.status, u"Albums showed 20 of 57"_s);
  EXPECT_EQ(window.progress_position, 0);
  ExpectIdle();
}

// ---------------------------------------------------------------------------
// No first page: the connection dialog.

struct DialCase {
  const char* name;
  // Fewer than three bytes count as no page and open the dialog; "abc" is accepted as a page and
  // then fails for lack of a list.
  QByteArray first;  // what the first fetch returns
  bool dial_up_started;
  // Cases that must not fetch again still carry a good page here, so an unwanted retry would show
  // as albums read.
  QByteArray retry;  // what the second fetch returns
  int dialog_runs;
  QList<int> pages_fetched;
  SearchEnd end;
  QString status;
};

void PrintTo(const DialCase& c, std::ostream* os) { *os << c.name; }

class DialTest : public SearchDriverTest,
                 public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialTest, OffersTheDialogOnce) {
  const DialCase& c = GetParam();
  dialog.dial_up_started = c.dial_up_started;
  AddOldAlbum();
  int fetches = 0;
  // The counter tells the calls apart, because both ask for page 1 and the page number would not.
  fetcher.serve = [&](int) { return ++fetches == 1 ? c.first : c.retry; };

  EXPECT_EQ(Run(), c.end);

  EXPECT_EQ(dialog.runs, c.dialog_runs);
  EXPECT_EQ(fetcher.Pages(), c.pages_fetched);
  EXPECT_EQ(window.status, c.status);
  // A retry must repeat the very same URL. The size check keeps the index in range for cases with
  // a single fetch.
  if (fetcher.urls.size() == 2) {
    EXPECT_EQ(fetcher.urls[0], fetcher.urls[1]);
  }
  ExpectIdle();
}

// DialledButRetryFails shows that a second failure does not open the dialog again.
// ThreeBytesIsAPage reaches the same status as the cancelled cases, but without the dialog.
INSTANTIATE_TEST_SUITE_P(
    Connection, DialTest,
    ::testing::Values(DialCase{"NothingAndCancel",
                               "",
                               false,
                               "",
                               1,
                               {1},
                               SearchEnd::kNoConnection,
                               u"Check Internet Connection"_s},
                      DialCase{"TwoBytesAndCancel",
                               "ab",
                               false,
                               ResultPage(7, 1, 1),
                               1,
                               {1},
                               SearchEnd::kNoConnection,
                               u"Check Internet Connection"_s},
                      DialCase{"DialledAndRetryWorks",
                               "",
                               true,
                               ResultPage(7, 1, 1),
                               1,
                               {1, 1},
                               SearchEnd::kAlbumsRead,
                               u"Albums showed 7 of 7"_s},
                      DialCase{"DialledButRetryFails",
                               "xy",
                               true,
                               "",
                               1,
                               {1, 1},
                               SearchEnd::kNoConnection,
                               u"Check Internet Connection"_s},
                      DialCase{"ThreeBytesIsAPage",
                               "abc",
                               true,
                               ResultPage(7, 1, 1),
                               0,
                               {1},
                               SearchEnd::kNoConnection,
                               u"Check Internet Connection"_s}),
    testing::CaseName());

// A stopped download is no missing connection: Stop before the first page
// arrives ends the run as stopped, without the dialog.
struct StoppedFetchCase {
  const char* name;
  // Counted from 1, so 2 means the retry after the dialog.
  int stopped_fetch;  // the fetch during which Stop is pressed
  QByteArray served;  // what every fetch returns
  int dialog_runs;
  QList<int> pages_fetched;
};

void PrintTo(const StoppedFetchCase& c, std::ostream* os) { *os << c.name; }

class StoppedFetchTest
    : public SearchDriverTest,
      public ::testing::WithParamInterface<StoppedFetchCase> {};

TEST_P(StoppedFetchTest, EndsWithStopped) {
  const StoppedFetchCase& c = GetParam();
  // Needed for the case that stops during the retry, which is reached when dialling succeeded. In
  // the other cases it would turn a wrongly opened dialog into a visible second fetch.
  dialog.dial_up_started = true;
  AddOldAlbum();
  int fetches = 0;
  fetcher.serve = [&](int) {
    // The flag is set before the bytes are returned, so the driver finds it when it judges the
    // short text and must prefer kStopped to offering the dialog.
    if (++fetches == c.stopped_fetch) stop = true;
    return c.served;
  };

  EXPECT_EQ(Run(), SearchEnd::kStopped);

  EXPECT_EQ(dialog.runs, c.dialog_runs);
  EXPECT_EQ(fetcher.Pages(), c.pages_fetched);
  EXPECT_EQ(window.status, u"Stopped"_s);
  EXPECT_EQ(AlbumTitles(window.tree), QStringList{u"Old Album"_s});
  ExpectIdle();
}

// DuringTheRetry differs from DialledButRetryFails by the Stop alone: one dialog and two fetches
// in both, but the end is kStopped instead of kNoConnection.
INSTANTIATE_TEST_SUITE_P(
    Stop, StoppedFetchTest,
    ::testing::Values(StoppedFetchCase{"NothingArrived", 1, "", 0, {1}},
                      StoppedFetchCase{"TwoBytesArrived", 1, "ab", 0, {1}},
                      StoppedFetchCase{"DuringTheRetry", 2, "", 1, {1, 1}}),
    testing::CaseName());

// ---------------------------------------------------------------------------
// Words and history.

TEST_F(SearchDriverTest, BlankWordsDoNothing) {
  // Blanks, tabs and line breaks alone are no words. The run must return before it touches status,
  // history, catalogue or fetcher; a page is scripted anyway so that a wrong fetch would leave
  // traces.
  window.search_text = QStringLiteral(" \t\r\n ");
  window.history.entries = {u"abba"_s};
  AddOldAlbum();
  fetcher.serve = [](int page) { return ResultPage(7, 1, page); };
  EXPECT_EQ(Run(), SearchEnd::kNoWords);
  EXPECT_TRUE(fetcher.urls.isEmpty());
  EXPECT_EQ(window.status, u"previous"_s);
  EXPECT_TRUE(window.status_history.isEmpty());
  EXPECT_EQ(window.history.entries, QStringList{u"abba"_s});
  EXPECT_EQ(window.history.selected, -1);
  EXPECT_FALSE(window.stop_visible);
  EXPECT_FALSE(window.wait_cursor);
  EXPECT_EQ(AlbumTitles(window.tree), QStringList{u"Old Album"_s});
}

// The history keeps the double and trailing blanks that are collapsed for the URL. The old entry
// differs by case alone and gives way to the new spelling on top. The entry is made even though
// the search itself finds no connection.
TEST_F(SearchDriverTest, WordsGoToHistoryAsTyped) {
  window.search_text = QStringLiteral("Pink  floyd ");
  window.history.entries = {u"abba"_s, u"PINK  FLOYD "_s, u"queen"_s};
  fetcher.serve = [](int) { return QByteArray(); };
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_EQ(window.history.entries,
            (QStringList{u"Pink  floyd "_s, u"abba"_s, u"queen"_s}));
  EXPECT_EQ(window.history.selected, 0);
}

TEST_F(SearchDriverTest, ARunStartedFromAMessageDuringARunDoesNothing) {
  settings.MaxAlbumCheck = false;
  fetcher.serve = [](int page) { return ResultPage(15, 2, page); };
  int nested = 0;
  // Window messages are processed in the middle of a run, so a command that starts a search can
  // arrive there. The counter limits the attempt to the first message; the nested call must return
  // at once and leave the outer run to read both pages.
  window.on_message = [&] {
    if (nested++ == 0) {
      EXPECT_EQ(Run(), SearchEnd::kAlreadyRunning);
    }
  };
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(fetcher.Pages(), (QList<int>{1, 2}));
  EXPECT_EQ(window.status, u"Albums showed 15 of 15"_s);
}

struct HistoryCase {
  const char* name;
  QStringList before;
  // Decides whether anything happens: with an empty box the list stays as it was, even when words
  // are given.
  QString box_text;
  QString words;
  QStringList after;
  // Index of the selected entry: 0 after an insertion, -1 when the list was left alone.
  int selected;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class HistoryTest : public ::testing::TestWithParam<HistoryCase> {};

// Calls AddToHistory directly on a bare list, without a window or a run.
TEST_P(HistoryTest, PutsWordsOnTop) {
  const HistoryCase& c = GetParam();
  FakeHistoryList history;
  history.entries = c.before;
  AddToHistory(history, c.box_text, c.words);
  EXPECT_EQ(history.entries, c.after);
  EXPECT_EQ(history.selected, c.selected);
}

// Entries are matched without regard to case, for Cyrillic letters too, and a match is removed
// before the new spelling goes on top. Blanks do count: "pink floyd " with its trailing blank
// stays beside "pink floyd".
INSTANTIATE_TEST_SUITE_P(
    AddToHistory, HistoryTest,
    ::testing::Values(
        HistoryCase{"NewWordsOnTop",
                    {u"a"_s, u"b"_s},
                    u"c"_s,
                    u"c"_s,
                    {u"c"_s, u"a"_s, u"b"_s},
                    0},
        HistoryCase{"OtherCaseReplaced",
                    {u"a"_s, u"Pink Floyd"_s, u"b"_s},
                    u"pink floyd"_s,
                    u"pink floyd"_s,
                    {u"pink floyd"_s, u"a"_s, u"b"_s},
                    0},
        HistoryCase{"NonAsciiCaseReplaced",
                    {u"Ария"_s},
                    u"АРИЯ"_s,
                    u"АРИЯ"_s,
                    {u"АРИЯ"_s},
                    0},
        HistoryCase{"SimilarKept",
                    {u"pink floyd "_s},
                    u"pink floyd"_s,
                    u"pink floyd"_s,
                    {u"pink floyd"_s, u"pink floyd "_s},
                    0},
        HistoryCase{
            "EmptyBoxNothing", {u"a"_s}, QString(), u"x"_s, {u"a"_s}, -1}),
    testing::CaseName());

// ---------------------------------------------------------------------------
// Helpers.

TEST(NormalizeControlsTest, TurnsEveryByteBelow33IntoABlank) {
  // Collects the 256 byte values once each, with zero at the end. The size check below would
  // notice a conversion that stops at a zero byte.
  QByteArray all;
  for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
  all.append('\0');
  const QByteArray normal = NormalizeControls(all);
  ASSERT_EQ(normal.size(), all.size());
  for (int i = 0; i < all.size(); ++i) {
    // Plain char may be signed, in which case bytes from 128 up would compare as negative and
    // wrongly fall below 33.
    const auto b = static_cast<unsigned char>(all[i]);
    EXPECT_EQ(normal[i], b < 33 ? ' ' : all[i]) << "byte " << int(b);
  }
}

// A page holds ten albums and a started page counts in full, so 57 gives 6 pages and 60 gives 6 as
// well. The last page holds the rest, 57 - 50 = 7, but a full last page must give 10 and not 0.
TEST(PageArithmeticTest, HoldsForTheLargestCounts) {
  EXPECT_EQ(PagesFor(0), 0);
  EXPECT_EQ(PagesFor(57), 6);
  EXPECT_EQ(PagesFor(60), 6);
  // Rounding up by adding 9 first would overflow a 32-bit int at this count.
  EXPECT_EQ(PagesFor(2147483647), 214748365);
  EXPECT_EQ(AlbumsOnLaterPage(57, 6), 7);
  EXPECT_EQ(AlbumsOnLaterPage(57, 5), 10);
  EXPECT_EQ(AlbumsOnLaterPage(60, 6), 10);
  // The pages before the last hold 2147483640 albums, which leaves 7. Multiplying the page number
  // itself by ten would give 2147483650, beyond the int range.
  EXPECT_EQ(AlbumsOnLaterPage(2147483647, 214748365), 7);
  EXPECT_EQ(AlbumsOnLaterPage(2147483647, 214748364), 10);
}

}  // namespace
}  // namespace albumhound

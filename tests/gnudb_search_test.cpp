// A gnudb search end to end: the source, the real fetcher and
// tools/test_server.py in its gnudb mode.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "search/connection_dialog.h"
#include "search/curl_page_fetcher.h"
#include "search/search_end.h"
#include "search/selected_search.h"
#include "settings/settings.h"
#include "support/case_name.h"
#include "support/catalogue_trees.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::FakeSearchWindow;
using testing::RecordedRequest;
using testing::TestServerProcess;

// Answers at once with false, so a search that cannot connect ends without waiting for a user.
class NoDialUp : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

// The requests as "search WORDS [page=N]", "read CATEGORY/DISCID" (CDDB
// read) or "link CATEGORY/DISCID".
QStringList Requested(const TestServerProcess& server) {
  QStringList out;
  for (const RecordedRequest& r : server.Requests()) {
    // The target in the log is a path and query without a host, so it is parsed as a relative URL.
    const QUrl url = QUrl::fromEncoded(r.target);
    // Keeps the path as it was sent, so that "paging+band" in an expected list also checks the
    // encoding.
    const QString path = url.path(QUrl::FullyEncoded);
    const QUrlQuery query(url);
    if (path.startsWith(u"/search/"_s)) {
      // Skips the eight characters of "/search/"; the seven of "/gnudb/" are skipped in the same
      // way below.
      QString line = u"search "_s + path.mid(8);
      if (query.hasQueryItem(u"page"_s)) {
        line += u" page="_s + query.queryItemValue(u"page"_s);
      }
      out.append(line);
    } else if (path.startsWith(u"/gnudb/"_s)) {
      out.append(u"link "_s + path.mid(7));
    } else if (path == u"/~cddb/cddb.cgi"_s) {
      // QUrlQuery leaves "+" as it is, so "cddb+read+rock+4a05b206" splits into four parts, with
      // the category at 2 and the disc id at 3. value() gives an empty string for a missing part,
      // which makes a short command fail the comparison and not crash.
      const QStringList cmd = query.queryItemValue(u"cmd"_s).split(u'+');
      out.append(u"read "_s + cmd.value(2) + u'/' + cmd.value(3));
    } else {
      // An unexpected path is listed too, so a stray request makes the comparison fail.
      out.append(u"other "_s + path);
    }
  }
  return out;
}

// One search with its server switches, its settings and its expected outcome. Mind the difference
// between the last two fields: an empty tree is compared and means that no album may be there,
// while an empty request list turns that check off.
struct SearchCase {
  std::string name;
  QStringList switches;
  QString words;
  SearchMode mode = SearchMode::kArtist;
  bool filter = false;
  int limit = 0;  // 0: no limit
  SearchEnd end;
  QString status;
  QStringList tree;      // {"*"}: not looked at
  QStringList requests;  // empty: not looked at
};

// The requests of a "paging band" search over `pages` pages that reads the
// series' albums 1 to `albums`.
QStringList PagingRequests(int albums, int pages) {
  QStringList out;
  for (int n = 1; n <= albums; ++n) {
    // Ten albums fill a page, so albums 1, 11 and 21 are each preceded by a page request. For n =
    // 11 the number is 11 / 10 + 1 = 2. The order matters: a page is fetched only once the albums
    // of the page before it have been read.
    if (n % 10 == 1 && (n - 1) / 10 < pages) {
      out.append(n == 1 ? u"search paging+band"_s
                        : u"search paging+band page=%1"_s.arg(n / 10 + 1));
    }
    // The disc ids of the series count up from 50000000 hex, so album 10 is "rock/5000000a".
    out.append(u"read rock/%1"_s.arg(0x50000000 + n, 8, 16, QChar(u'0')));
  }
  return out;
}

// The lines are indented by level: artist, then album with year, total time and genre, then track
// with number and time.
const QStringList kImagoTree{u"Imago"_s, u"  Imago|1999|8:20|Rock"_s,
                             u"    Sol|1|3:20|"_s, u"    Luna|2|5:00|"_s};

// Two entries for the same disc id, one under misc and one under rock. Both add up to 16:05, but
// their track times differ by one or two seconds, which is what the duplicate filter case relies
// on.
const QStringList kCatharsisTree{u"Catharsis"_s,
                                 u"  Imago|2002|16:05|Metal"_s,
                                 u"    Prologue|1|4:06|"_s,
                                 u"    Into The Fire|2|5:16|"_s,
                                 u"    Imago|3|6:43|"_s,
                                 u"  Imago|2002|16:05|Metal"_s,
                                 u"    Prologue|1|4:05|"_s,
                                 u"    Into the Fire|2|5:18|"_s,
                                 u"    Imago|3|6:42|"_s};

class GnudbSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(GnudbSearchTest, GivesTheTreeOfTheEntries) {
  const SearchCase& c = GetParam();
  // Each case has a server of its own, so the request log holds this run alone and the fault
  // switches count from its first request.
  TestServerProcess server(testing::TestServerScript(), c.switches);
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  Settings settings;
  settings.Source = SearchSource::kGnudb;
  settings.GnudbUrl = "http://127.0.0.1:" + QByteArray::number(server.port());
  settings.Contact = "tester@example.org";
  settings.Filter = c.filter;
  // A limit of 0 switches the check off; it does not mean zero albums.
  settings.MaxAlbumCheck = c.limit > 0;
  settings.MaxAlbum = c.limit;
  FakeSearchWindow window;
  window.search_text = c.words;
  window.mode = c.mode;
  StopFlag stop{false};
  CurlFetchOptions options;
  // Lets the stall case give up after 1.5 s without data, not after the server's long stall.
  options.idle_timeout = std::chrono::milliseconds(1500);
  CurlPageFetcher fetcher(settings, stop, options);
  NoDialUp dialog;

  // The same fetcher serves for both fetcher arguments. Search pages and entries therefore share
  // one connection, which the check on each request below depends on. The call returns when the
  // run is over, so the window can be read directly afterwards.
  const SearchEnd end =
      RunSelectedSearch(window, fetcher, fetcher, dialog, settings, stop);

  // The end and the status are compared separately, because different failures can share an end:
  // the country notice and the server error both give kBadAnswer.
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(window.status, c.status);
  if (c.tree != QStringList{u"*"_s}) {
    EXPECT_EQ(testing::TreeLines(window.tree), c.tree);
  }
  if (!c.requests.isEmpty()) {
    EXPECT_EQ(Requested(server), c.requests);
  }
  for (const RecordedRequest& r : server.Requests()) {
    // One connection for the run; the address only as the hello's user and
    // in the user agent.
    EXPECT_EQ(r.connection, 1) << r.request_line.toStdString();
    EXPECT_TRUE(r.Header("User-Agent").endsWith("( tester@example.org )"));
    if (r.target.startsWith("/~cddb/")) {
      EXPECT_TRUE(r.target.contains(
          "&hello=tester%40example.org+localhost+Albumhound+"));
    } else {
      // Looks for the name part alone, which is the same whether or not the "@" was encoded.
      // Search pages and entry links must not carry the address in their URL.
      EXPECT_FALSE(r.target.contains("tester")) << r.target.toStdString();
    }
  }
}

// Entries are read in the page's order, but the tree groups by artist, so in title mode the third
// album read stands above the second. Once a CDDB read is missing on the server, the remaining
// entries go straight to the links, without a further try. A 401 skips one entry and the run goes
// on, while a 402 ends it. With a limit of 12 the second page is still needed, and the limit
// replaces 25 in the status. --fault-page counts requests, so 3 hits the second read and leaves
// one album.
INSTANTIATE_TEST_SUITE_P(
    Searches, GnudbSearchTest,
    ::testing::Values(
        // The search finds "imago" in titles too; artist mode keeps the
        // artist, and reads only that entry.
        SearchCase{"artist_mode",
                   {},
                   u"imago"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 1 of 3"_s,
                   kImagoTree,
                   {u"search imago"_s, u"read rock/4a05b206"_s}},
        SearchCase{"title_mode",
                   {},
                   u"IMAGO"_s,
                   SearchMode::kTitle,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 3 of 3"_s,
                   kCatharsisTree + kImagoTree,
                   {u"search IMAGO"_s, u"read misc/920b810c"_s,
                    u"read rock/4a05b206"_s, u"read rock/920b810c"_s}},
        // The resubmission of one CD is within 6 s a track of the first.
        SearchCase{
            "duplicate_filter",
            {},
            u"catharsis"_s,
            SearchMode::kArtist,
            true,
            0,
            SearchEnd::kAlbumsRead,
            u"Albums showed 2 of 3"_s,
            {u"Catharsis"_s, u"  Imago|2002|16:05|Metal"_s,
             u"    Prologue|1|4:06|"_s, u"    Into The Fire|2|5:16|"_s,
             u"    Imago|3|6:43|"_s, u"  Febris Erotica|2001|14:40|Metal"_s,
             u"    Febris|1|3:00|"_s, u"    Erotica|2|3:20|"_s,
             u"    Silence|3|8:20|"_s},
            {}},
        // No CDDB read on this server: the page's links give the entries,
        // below the configured address, not the www.gnudb.org they name.
        SearchCase{"entries_through_links",
                   {u"--gnudb-no-cgi"_s},
                   u"imago"_s,
                   SearchMode::kTitle,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 3 of 3"_s,
                   kCatharsisTree + kImagoTree,
                   {u"search imago"_s, u"read misc/920b810c"_s,
                    u"link misc/920b810c"_s, u"link rock/4a05b206"_s,
                    u"link rock/920b810c"_s}},
        SearchCase{"escapes_repeats_and_html",
                   {},
                   u"garfunkel"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 1 of 1"_s,
                   {u"Simon & Garfunkel"_s,
                    u"  Bridge Over Troubled Water|1970|9:36|Folk Rock"_s,
                    u"    Bridge Over Troubled Water|1|3:13|"_s,
                    u"    El Condor Pasa (If I Could)|2|3:45|"_s,
                    u"    Cecilia\tlive|3|2:38|"_s},
                   {}},
        // Various artists, no year with the category for the genre, and
        // offsets past the disc's end (no track times, the page's total).
        SearchCase{"various_missing_year_broken_offsets",
                   {},
                   u"night"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 2 of 3"_s,
                   {u"Nightfall Trio"_s, u"  Blue Hours||12:00|jazz"_s,
                    u"    Blue|1|5:00|"_s, u"    Hours|2|7:00|"_s,
                    u"  Broken Clock|2010|1:40|Jazz"_s, u"    Tick|1||"_s,
                    u"    Tock|2||"_s, u"    Stop|3||"_s},
                   {}},
        // 25 albums on three pages; page 1 links to no other page.
        SearchCase{"pages_without_a_first_link",
                   {},
                   u"paging band"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 25 of 25"_s,
                   {u"*"_s},
                   PagingRequests(25, 3)},
        // The heading promises more than there are: a page without hits
        // ends the paging.
        SearchCase{"count_beyond_the_hits",
                   {u"--gnudb-count"_s, u"1000"_s},
                   u"paging band"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 25 of 1000"_s,
                   {u"*"_s},
                   PagingRequests(25, 3) +
                       QStringList{u"search paging+band page=4"_s}},
        SearchCase{"album_limit",
                   {},
                   u"paging band"_s,
                   SearchMode::kArtist,
                   false,
                   12,
                   SearchEnd::kAlbumsRead,
                   u"Albums showed 12 of 12"_s,
                   {u"*"_s},
                   PagingRequests(12, 2)},
        SearchCase{"nothing_found",
                   {},
                   u"zzz"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kNotFound,
                   u"Not found"_s,
                   {},
                   {u"search zzz"_s}},
        // Found by the search, but no artist holds the word.
        SearchCase{"none_passes_the_word_test",
                   {},
                   u"fire"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kNotFound,
                   u"Not found"_s,
                   {},
                   {}},
        SearchCase{"country_notice",
                   {u"--gnudb-notice"_s},
                   u"imago"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kBadAnswer,
                   u"gnudb: GnuDB is closed for Russia / In sympathy with the "
                   "Ukrainian people"_s,
                   {},
                   {u"search imago"_s}},
        // The page lists an entry the database does not hold.
        SearchCase{"entry_not_found",
                   {u"--gnudb-ghost"_s},
                   u"imago"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kIncomplete,
                   u"Albums showed 1 of 4 (incomplete: gnudb: 401 No such CD "
                   "entry in database.)"_s,
                   kImagoTree,
                   {u"search imago"_s, u"read rock/4a05b206"_s,
                    u"read rock/deadbeef"_s}},
        SearchCase{"server_error_ends_the_run",
                   {u"--gnudb-read-code"_s, u"402"_s},
                   u"imago"_s,
                   SearchMode::kTitle,
                   false,
                   0,
                   SearchEnd::kBadAnswer,
                   u"gnudb: 402 Server error."_s,
                   {},
                   {u"search imago"_s, u"read misc/920b810c"_s}},
        SearchCase{
            "busy_then_answers",
            {u"--gnudb-busy"_s, u"1"_s},
            u"imago"_s,
            SearchMode::kArtist,
            false,
            0,
            SearchEnd::kAlbumsRead,
            u"Albums showed 1 of 3"_s,
            kImagoTree,
            {u"search imago"_s, u"search imago"_s, u"read rock/4a05b206"_s}},
        SearchCase{"stall_on_the_first_page",
                   {u"--stall-after"_s, u"10"_s, u"--fault-page"_s, u"1"_s},
                   u"imago"_s,
                   SearchMode::kArtist,
                   false,
                   0,
                   SearchEnd::kNoConnection,
                   u"Check Internet Connection"_s,
                   {},
                   {}},
        SearchCase{"reset_on_a_read",
                   {u"--reset-after"_s, u"10"_s, u"--fault-page"_s, u"3"_s},
                   u"imago"_s,
                   SearchMode::kTitle,
                   false,
                   0,
                   SearchEnd::kIncomplete,
                   u"Albums showed 1 of 3 (incomplete: gnudb could not be "
                   "reached)"_s,
                   {u"Catharsis"_s, u"  Imago|2002|16:05|Metal"_s,
                    u"    Prologue|1|4:06|"_s, u"    Into The Fire|2|5:16|"_s,
                    u"    Imago|3|6:43|"_s},
                   {}}),
    testing::CaseName());

// Holds the state of a run in members, so that a test can look at it between runs or change it
// from another thread. The server stalls on its second request, which is the first album's read,
// as the first one is the search page.
class GnudbRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<TestServerProcess>(
        testing::TestServerScript(),
        QStringList{u"--stall-after"_s, u"100"_s, u"--fault-page"_s, u"2"_s});
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
    settings_.Source = SearchSource::kGnudb;
    settings_.GnudbUrl =
        "http://127.0.0.1:" + QByteArray::number(server_->port());
    settings_.Contact = "tester@example.org";
    window_.search_text = u"imago"_s;
  }

  // Makes a new fetcher for each run but keeps the window, the settings and the stop flag. It
  // blocks until the search ends, so a test that wants to stop it has to set stop_ from another
  // thread.
  SearchEnd Run() {
    CurlPageFetcher fetcher(settings_, stop_);
    NoDialUp dialog;
    return RunSelectedSearch(window_, fetcher, fetcher, dialog, settings_,
                             stop_);
  }

  std::unique_ptr<TestServerProcess> server_;
  Settings settings_;
  FakeSearchWindow window_;
  StopFlag stop_{false};
};

TEST_F(GnudbRunTest, WithoutAnAddressSendsNothing) {
  // An album is put in beforehand, because in an empty tree a wrongly cleared catalogue would not
  // show.
  testing::AddSample(window_.tree);
  // The settings accept any text, so both an empty address and one without "@" have to be caught
  // when the search starts.
  for (const QByteArray& contact : {QByteArray(), QByteArray("nobody")}) {
    settings_.Contact = contact;
    EXPECT_EQ(Run(), SearchEnd::kNeedsSetting);
    EXPECT_EQ(window_.status,
              u"gnudb answers only with your e-mail address: enter it in "
              "Options"_s);
  }
  EXPECT_TRUE(server_->Requests().isEmpty());
  // A search that was refused before it began leaves no entry in the history.
  EXPECT_TRUE(window_.history.entries.isEmpty());
  EXPECT_EQ(window_.tree.CountAlbums(), 1);  // the catalogue stays
}

// The read of the first album stalls; Stop ends it, long before the server
// would send the rest, and the run ends as stopped.
TEST_F(GnudbRunTest, StopEndsAStalledRead) {
  // Tells the helper thread that the run is over. Without it, a run that ended before its second
  // request would leave the join waiting for up to 200 rounds of 50 ms, 10 s.
  std::atomic<bool> done{false};
  std::thread stopper([this, &done] {
    for (int i = 0; i < 200 && !done.load(); ++i) {
      // Two logged requests mean that the search page was answered and the album's read has begun.
      // A Stop set earlier could end the run before the read and miss the case under test.
      if (server_->Requests().size() >= 2) {
        // Gives the read time to receive its first part and run into the stall.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop_.store(true);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  QElapsedTimer timer;
  timer.start();
  const SearchEnd end = Run();
  // Has to come before the join, which waits for the thread to see it. The join must also come
  // before any check that could leave the test, as destroying a joinable thread ends the program.
  done.store(true);
  stopper.join();
  EXPECT_EQ(end, SearchEnd::kStopped);
  EXPECT_EQ(window_.status, u"Stopped"_s);
  // Well before the server's stall of 120 s, which a missed Stop would wait
  // out.
  EXPECT_LT(timer.elapsed(), 60000);
  // The search page and the stalled read: after Stop the read is not repeated and no further entry
  // is asked for.
  EXPECT_EQ(server_->Requests().size(), 2);
}

}  // namespace
}  // namespace albumhound

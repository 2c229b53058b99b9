/*
 * Runs the whole MusicBrainz search against an in-memory service, window, clock and connection
 * dialog, so that no test needs the network or real waiting. A typical test fills the service with
 * artists and releases, adjusts the settings, calls Run() and compares the tree, the status line
 * and the end code. Requests pass through one function that logs the URL and the fake time, then
 * lets an optional hook answer before the stored data does. The fake time moves when the search
 * waits and at no other moment, so delays can be compared exactly. Fixture members keep their
 * state between two runs in one test, which is why some tests clear the URL log in between.
 */
#include "search/musicbrainz_search.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "search/musicbrainz_query.h"
#include "support/case_name.h"
#include "support/catalogue_trees.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using std::chrono::seconds;
using testing::FakeSearchWindow;

// A wait returns at once and moves the time by its full span, so even a wait of 30 seconds costs a
// test nothing and the gaps between requests come out exact.
class FakeClock : public PaceClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return now; }
  // Returns true when the span has passed and false when the stop flag cut it short. The span is
  // recorded first, so a wait that is cut short still appears in the list.
  bool Wait(Duration span, const StopFlag& stop) override {
    waits.push_back(span);
    // The hook must run before the flag is read: a hook that sets the flag then ends this very
    // wait, as a Stop pressed during it would. In the other order the wait would run to its end.
    if (on_wait) on_wait();
    if (stop.load()) return false;
    // A stopped wait does not get here, so it leaves the time where it was.
    now += span;
    return true;
  }
  // Starts at the epoch of the steady clock. The tests compare differences, so the starting point
  // has no meaning of its own.
  std::chrono::steady_clock::time_point now{};
  std::vector<Duration> waits;
  std::function<void()> on_wait;
};

// An id in the service's form for a small number.
QString Id(int n) {
  // Pads the number with zeros to twelve decimal digits, so Id(7) ends in 000000000007. The same
  // number gives the same id, which lets a request be matched to its artist by building the id
  // again.
  return u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QChar(u'0'));
}

// Builds a release with a single medium whose tracks are named "Track 1", "Track 2" and so on. It
// has no release-group and no status; tests about several editions of one album use Edition()
// instead.
QJsonObject Release(const QString& title, const QList<int>& lengths_ms,
                    const QString& date = u"2001"_s) {
  QJsonArray tracks;
  int k = 0;
  for (int ms : lengths_ms) {
    tracks.append(
        QJsonObject{{u"title"_s, u"Track %1"_s.arg(++k)}, {u"length"_s, ms}});
  }
  // The id comes from the title and lies between 1 and 100000, so a release keeps its id however
  // often it is built in a run. Two releases with the same title share an id, and a look-up then
  // returns the first of them.
  return QJsonObject{
      {u"id"_s, Id(qHash(title) % 100000 + 1)},
      {u"title"_s, title},
      {u"date"_s, date},
      {u"media"_s, QJsonArray{QJsonObject{{u"tracks"_s, tracks}}}}};
}

QByteArray Json(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The middle field stays empty here. In busy replies it holds the number of seconds the service
// asks the caller to wait, as in {503, "3", "{}"}.
HttpReply Ok(const QByteArray& body) { return {200, {}, body}; }

// The service as the tests want it: artists with releases, and a hook that
// may answer a request instead (busy, broken, absent).
class FakeService : public JsonFetcher {
 public:
  struct Artist {
    QString name;
    int score;
    std::vector<QJsonObject> releases;
    // Copied into the artist object before id and name are set, both in artist searches and in
    // credits, so a test can add fields but cannot override those two by this way.
    QJsonObject extra = {};  // sort-name, disambiguation, aliases
  };

  // Answers four kinds of request, told apart by path and query: artist search, browse of one
  // artist's releases, release search and look-up of one release. The searches do not look at the
  // search words and return all they have, so leaving out hits that do not fit is up to the code
  // under test.
  HttpReply FetchJson(const QByteArray& url) override {
    // Logged before the hook is asked, so the number the hook receives starts at 1 and includes
    // the current request. Clearing the list makes the next request number 1 again.
    urls.append(url);
    if (clock) times.push_back(clock->now);
    if (hook) {
      // An empty optional means the hook passes and the stored data answers. A default HttpReply
      // is something else: it is an answer, and it stands for no connection.
      if (std::optional<HttpReply> reply = hook(urls.size(), url)) {
        return *reply;
      }
    }
    const QUrl parsed = QUrl::fromEncoded(url);
    const QUrlQuery query(parsed);
    const QString path = parsed.path();
    if (path == u"/ws/2/artist"_s) {
      QJsonArray hits;
      for (size_t i = 0; i < artists.size(); ++i) {
        QJsonObject hit = artists[i].extra;
        // Artist ids follow from the position in the list, starting at 1. Credit() and the browse
        // branch use the same rule, so the three must change together.
        hit[u"id"_s] = Id(int(i) + 1);
        hit[u"name"_s] = artists[i].name;
        hit[u"score"_s] = artists[i].score;
        hits.append(hit);
      }
      return Ok(Json({{u"count"_s, hits.size()}, {u"artists"_s, hits}}));
    }
    // Browsing and searching share a path and differ by the artist parameter alone, so this test
    // has to come before the plain release search below.
    if (path == u"/ws/2/release"_s && query.hasQueryItem(u"artist"_s)) {
      const QString id = query.queryItemValue(u"artist"_s);
      const int offset = query.queryItemValue(u"offset"_s).toInt();
      for (size_t i = 0; i < artists.size(); ++i) {
        if (Id(int(i) + 1) != id) continue;
        const auto& all = artists[i].releases;
        QJsonArray page;
        // The page is cut by page_size, whatever limit the request names, so a test can make the
        // service return less than was asked for. With 250 releases and a page size of 80, offset
        // 240 gives the last 10, and an offset past the end gives an empty page.
        for (int k = offset; k < int(all.size()) && k < offset + page_size;
             ++k) {
          page.append(all[size_t(k)]);
        }
        // The count is that of all the artist's releases, not of this page, so the caller can tell
        // whether more pages follow.
        return Ok(Json({{u"release-count"_s, int(all.size())},
                        {u"release-offset"_s, offset},
                        {u"releases"_s, page}}));
      }
      return {404, {}, "{}"};
    }
    if (path == u"/ws/2/release"_s) {
      QJsonArray hits;
      for (size_t i = 0; i < artists.size(); ++i) {
        const Artist& a = artists[i];
        for (const QJsonObject& r : a.releases) {
          QJsonObject hit = r;
          // Search hits come without media, so the tracks can be had only through a look-up of the
          // release by its id.
          hit.remove(u"media"_s);
          hit[u"artist-credit"_s] = Credit(a, i);
          hits.append(hit);
        }
      }
      return Ok(Json({{u"count"_s, hits.size()}, {u"releases"_s, hits}}));
    }
    if (path.startsWith(u"/ws/2/release/"_s)) {
      // The prefix "/ws/2/release/" is 14 characters long, so what remains is the id.
      const QString id = path.mid(14);
      for (size_t i = 0; i < artists.size(); ++i) {
        const Artist& a = artists[i];
        // Taken by copy because the credit is added to it; the stored release must stay as the
        // test wrote it for later requests.
        for (QJsonObject r : a.releases) {
          if (r[u"id"_s].toString() != id) continue;
          r[u"artist-credit"_s] = Credit(a, i);
          return Ok(Json(r));
        }
      }
    }
    return {404, {}, "{}"};
  }

  // The artist-credit of the artist at `index`, as searches and lookups
  // give it.
  static QJsonArray Credit(const Artist& a, size_t index) {
    // Starting from the extra fields carries the disambiguation and aliases into the credit. Title
    // searches learn about the artist from here, since they send no artist search.
    QJsonObject artist = a.extra;
    artist[u"id"_s] = Id(int(index) + 1);
    artist[u"name"_s] = a.name;
    return QJsonArray{QJsonObject{{u"name"_s, a.name}, {u"artist"_s, artist}}};
  }

  // The offsets of the browse requests, in order.
  QList<int> BrowseOffsets() const {
    // Picks out the browse requests by their artist parameter, the same sign FetchJson() goes by.
    // Offsets of different artists follow each other in one list, so a 0 after larger numbers
    // marks the start of the next artist.
    QList<int> out;
    for (const QByteArray& u : urls) {
      const QUrlQuery q(QUrl::fromEncoded(u));
      if (q.hasQueryItem(u"artist"_s)) {
        out.append(q.queryItemValue(u"offset"_s).toInt());
      }
    }
    return out;
  }

  std::vector<Artist> artists;
  // A test may lower this to imitate a service that returns short pages.
  int page_size = kMusicBrainzPageSize;
  QList<QByteArray> urls;
  // May stay null, in which case no times are recorded. The fixture points it at its own clock.
  FakeClock* clock = nullptr;
  std::vector<std::chrono::steady_clock::time_point> times;
  // Receives the request's number, from 1, and its URL.
  std::function<std::optional<HttpReply>(int, const QByteArray&)> hook;
};

// Counts how often the search offers the dialog and answers with a preset result. With true the
// search sends its request once more; with false it ends without a connection.
class CountingDialog : public ConnectionDialog {
 public:
  bool Run() override {
    ++runs;
    return started;
  }
  bool started = false;
  int runs = 0;
};

// The first track grows by one second from album to album, 101000 ms for number 1 and 102000 ms
// for number 2, so no two albums of a series have equal track times. Titles count from 1, so "Vol
// 250" is the last of 250.
std::vector<QJsonObject> Series(const QString& stem, int count) {
  std::vector<QJsonObject> out;
  for (int n = 1; n <= count; ++n) {
    out.push_back(
        Release(stem + u' ' + QString::number(n), {100000 + 1000 * n, 200000}));
  }
  return out;
}

// Artist names and their album titles as "Artist: A1, A2".
QStringList TreeText(const CatalogueTree& tree) {
  // Goes through siblings in tree order, so a comparison with this text checks the order of
  // artists and albums as well as their names. Tracks are not included.
  QStringList out;
  for (CatalogueNode* a = tree.FirstTopLevel(); a; a = tree.NextSibling(a)) {
    QStringList albums;
    for (CatalogueNode* b = tree.FirstChild(a); b; b = tree.NextSibling(b)) {
      albums.append(tree.GetCell(b, kName));
    }
    out.append(tree.GetCell(a, kName) + u": "_s + albums.join(u", "_s));
  }
  return out;
}

// Holds everything one search touches. GoogleTest builds a new fixture for each test, so what one
// test changes does not reach the next.
class MusicBrainzSearchTest : public ::testing::Test {
 protected:
  MusicBrainzSearchTest() {
    settings.Source = SearchSource::kMusicBrainz;
    // The search needs a valid http address to form its URLs, but nothing is sent there, because
    // the fake service takes the requests.
    settings.MusicBrainzUrl = "http://127.0.0.1:9";
    window.search_text = u"pink"_s;
    service.clock = &clock;
  }

  // May be called more than once in a test. The tree, status history, dialog count and recorded
  // waits carry over from the earlier call.
  SearchEnd Run() {
    return RunMusicBrainzSearch(window, service, dialog, settings, stop, clock);
  }

  // A tree that an early end must leave alone.
  void PlantOldCatalogue() {
    // One artist, one album and one track, which TreeText() shows as "Old: Kept". If that text is
    // still there afterwards, the search did not clear the tree before it had something to put in
    // it.
    CatalogueNode* a = window.tree.AddNode(nullptr, {u"Old"_s}, "Old");
    CatalogueNode* b = window.tree.AddNode(a, {u"Kept"_s}, "Kept");
    window.tree.AddNode(b, {u"t"_s, u"1"_s, u"1:00"_s}, "t");
  }

  FakeSearchWindow window;
  FakeService service;
  FakeClock clock;
  CountingDialog dialog;
  Settings settings;
  StopFlag stop{false};
};

// The list is deliberately out of score order, so the expected order shows the sorting. "Floyd
// Pinkerton" and "PINK noise" show that the word may be part of a longer one and that case does
// not count.
TEST_F(MusicBrainzSearchTest, ArtistModeBestPassingArtistsFirstAtMostFive) {
  service.artists = {{u"Floyd Pinkerton"_s, 60, {Release(u"F"_s, {1000})}},
                     {u"Red"_s, 99, {Release(u"R"_s, {1000})}},
                     {u"Pink"_s, 100, {Release(u"P"_s, {1000})}},
                     {u"Pinky"_s, 40, {Release(u"Y"_s, {1000})}},
                     {u"The Pink Panthers"_s, 90, {Release(u"T"_s, {1000})}},
                     {u"Pink Martini"_s, 70, {Release(u"M"_s, {1000})}},
                     {u"PINK noise"_s, 70, {Release(u"N"_s, {1000})}}};
  // Without the album limit, the limit of five artists is what keeps "Pinky" out.
  settings.MaxAlbumCheck = false;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // "Red" fails the word test; of equal scores the service's order holds;
  // "Pinky" is the sixth.
  EXPECT_EQ(TreeText(window.tree),
            (QStringList{u"Pink: P"_s, u"The Pink Panthers: T"_s,
                         u"Pink Martini: M"_s, u"PINK noise: N"_s,
                         u"Floyd Pinkerton: F"_s}));
  // One artist search and one browse for each of the five artists. "Red" and "Pinky" cost no
  // request.
  EXPECT_EQ(service.urls.size(), 6);
  EXPECT_EQ(window.status, u"Albums showed 5 of 5"_s);
  EXPECT_FALSE(window.stop_visible);
  EXPECT_FALSE(window.wait_cursor);
  EXPECT_EQ(window.history.entries, QStringList{u"pink"_s});
}

TEST_F(MusicBrainzSearchTest, PagesByWhatWasReturnedUntilTheCount) {
  service.artists = {{u"Pink"_s, 100, Series(u"Vol"_s, 250)}};
  service.page_size = 80;  // the service gives fewer than asked for
  settings.MaxAlbumCheck = false;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // Each offset is the number of releases received so far. Stepping by the size asked for would
  // skip releases whenever the service returns fewer.
  EXPECT_EQ(service.BrowseOffsets(), (QList<int>{0, 80, 160, 240}));
  EXPECT_EQ(window.tree.CountAlbums(), 250);
  EXPECT_TRUE(window.status_history.contains(u"250 Albums found"_s));
  EXPECT_TRUE(window.status_history.contains(u"found \"Vol 250...\""_s));
  EXPECT_EQ(window.status, u"Albums showed 250 of 250"_s);
  // The progress bar counted the requests and is reset at the end.
  EXPECT_EQ(window.progress_position, 0);
}

TEST_F(MusicBrainzSearchTest, AnEmptyPageEndsThePaging) {
  service.artists = {{u"Pink"_s, 100, Series(u"Vol"_s, 3)}};
  service.hook = [](int n, const QByteArray&) -> std::optional<HttpReply> {
    // Request 1 is the artist search and request 2 the first page, with 2 of the 3 releases. From
    // request 3 on the page is empty but claims a count of 1000, so paging by the count alone
    // would go on asking.
    if (n < 3) return std::nullopt;
    return Ok(R"({"release-count":1000,"releases":[]})");
  };
  service.page_size = 2;
  settings.MaxAlbumCheck = false;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(service.BrowseOffsets(), (QList<int>{0, 2}));
  // The total is still the 3 of the first page, not the 1000 that came with the empty one.
  EXPECT_EQ(window.status, u"Albums showed 2 of 3"_s);
}

TEST_F(MusicBrainzSearchTest, AlbumLimitCountsAlbumsAcrossArtists) {
  service.artists = {{u"Pink A"_s, 100, Series(u"A"_s, 250)},
                     {u"Pink B"_s, 90, Series(u"B"_s, 5)}};
  settings.MaxAlbumCheck = true;
  settings.MaxAlbum = 20;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // The first page already holds more than 20 albums, so neither a second page nor the second
  // artist is asked for.
  EXPECT_EQ(service.BrowseOffsets(), QList<int>{0});
  EXPECT_EQ(window.tree.CountAlbums(), 20);
  EXPECT_TRUE(window.status_history.contains(u"250 Albums found"_s));
  EXPECT_EQ(window.status, u"Albums showed 20 of 20"_s);

  // Of the 255 albums, 250 come from the first artist and 3 of 5 from the second, so the limit
  // runs on across artists instead of starting anew.
  settings.MaxAlbum = 253;
  // Without this the offsets of the first run would stand in front of those of the second.
  service.urls.clear();
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // The last 0 is the first page of the second artist.
  EXPECT_EQ(service.BrowseOffsets(), (QList<int>{0, 100, 200, 0}));
  EXPECT_EQ(TreeText(window.tree).size(), 2);
  EXPECT_EQ(window.tree.CountAlbums(), 253);
  EXPECT_EQ(window.status, u"Albums showed 253 of 253"_s);
}

TEST_F(MusicBrainzSearchTest, KeepsTheRateAndCountsRequestsOnTheBar) {
  service.artists = {{u"Pink"_s, 100, Series(u"Vol"_s, 250)}};
  settings.MaxAlbumCheck = false;
  settings.MusicBrainzRate = 2;
  int highest_position = 0;
  // The bar is back at 0 when the run ends, so its highest value has to be caught while the search
  // is running.
  window.on_message = [&] {
    highest_position = std::max(highest_position, window.progress_position);
  };
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // One artist search and three pages of up to 100 releases.
  ASSERT_EQ(service.times.size(), 4u);
  for (size_t i = 1; i < service.times.size(); ++i) {
    EXPECT_GE(service.times[i] - service.times[i - 1],
              std::chrono::milliseconds(500));
  }
  // Three gaps of 500 ms at two requests a second. The exact value also shows that the search
  // waits no longer than the rate demands, and not after the last request.
  EXPECT_EQ(service.times.back() - service.times.front(),
            std::chrono::milliseconds(1500));
  EXPECT_EQ(window.progress_maximum, 4);
  EXPECT_EQ(highest_position, 4);
}

TEST_F(MusicBrainzSearchTest, HalfAlbumsAreNeverAdded) {
  QJsonObject broken = Release(u"Broken"_s, {1000, 2000});
  // The first medium stays valid and the second is a string instead of an object. One unreadable
  // medium must rule out the whole release, or an album with part of its tracks would appear.
  QJsonArray media = broken[u"media"_s].toArray();
  media.append(u"not a medium"_s);
  broken[u"media"_s] = media;
  service.artists = {
      {u"Pink"_s,
       100,
       {Release(u"Good"_s, {1000}), broken, Release(u"Also good"_s, {3000})}}};
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Pink: Good, Also good"_s});
  // The count is of albums: once its page is read, the broken entry is none
  // (it was "of 3" while every release counted as an album).
  EXPECT_EQ(window.status, u"Albums showed 2 of 2"_s);
}

TEST_F(MusicBrainzSearchTest, FilterRemovesEditionsWithEqualTimes) {
  service.artists = {{u"Pink"_s,
                      100,
                      {Release(u"Echo"_s, {200000, 210000}),
                       Release(u"Echo (Remastered)"_s, {203000, 206000}),
                       Release(u"Echo (Live)"_s, {240000, 210000})}}};
  // The remaster differs from the first edition by 3 and 4 seconds and counts as equal. The live
  // version's first track is 40 seconds longer, so it stays.
  settings.Filter = true;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Pink: Echo, Echo (Live)"_s});
  // A filtered release still counts in the total, unlike the unreadable one in
  // HalfAlbumsAreNeverAdded.
  EXPECT_EQ(window.status, u"Albums showed 2 of 3"_s);
}

TEST_F(MusicBrainzSearchTest, AlbumNodesCarryTheMappedCells) {
  // Built without tracks, because the media are replaced below by two discs with one track each.
  QJsonObject wall = Release(u"The Wall"_s, {}, u"1979-11-30"_s);
  wall[u"genres"_s] =
      QJsonArray{QJsonObject{{u"name"_s, u"rock"_s}, {u"count"_s, 3}}};
  wall[u"media"_s] = QJsonArray{
      QJsonObject{
          {u"tracks"_s, QJsonArray{QJsonObject{{u"title"_s, u"In the Flesh?"_s},
                                               {u"length"_s, 196000}}}}},
      QJsonObject{
          {u"tracks"_s, QJsonArray{QJsonObject{{u"title"_s, u"Hey You"_s},
                                               {u"length"_s, QJsonValue()}}}}}};
  service.artists = {{u"Pink Floyd"_s, 100, {wall}}};
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  CatalogueTree& tree = window.tree;
  CatalogueNode* album = tree.FirstChild(tree.FirstTopLevel());
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(tree.GetCell(album, 0), u"The Wall"_s);
  EXPECT_EQ(tree.GetCell(album, 1), u"1979"_s);
  // The album's time adds up the known lengths: 196000 ms is 196 seconds, or 3:16. The track with
  // a null length adds nothing.
  EXPECT_EQ(tree.GetCell(album, 2), u"3:16"_s);
  EXPECT_EQ(tree.GetCell(album, 3), u"rock"_s);
  CatalogueNode* first = tree.FirstChild(album);
  CatalogueNode* second = tree.NextSibling(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tree.GetCell(first, 1), u"1"_s);
  EXPECT_EQ(tree.GetCell(first, 2), u"3:16"_s);
  EXPECT_EQ(tree.GetCell(second, 0), u"Hey You"_s);
  // Numbering runs on over the discs, so the first track of the second disc is number 2.
  EXPECT_EQ(tree.GetCell(second, 1), u"2"_s);
  // An unknown length leaves the cell empty instead of showing 0:00.
  EXPECT_EQ(tree.GetCell(second, 2), QString());
}

TEST_F(MusicBrainzSearchTest, NoArtistPassingIsNotFound) {
  service.artists = {{u"Red"_s, 100, {Release(u"R"_s, {1000})}}};
  PlantOldCatalogue();
  EXPECT_EQ(Run(), SearchEnd::kNotFound);
  EXPECT_EQ(window.status, u"Not found"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
  // When no artist passes the word test the search ends after its first request.
  EXPECT_EQ(service.urls.size(), 1);
}

// Here the artist passes but has no releases. The result is the same as with no passing artist,
// and the old tree stays.
TEST_F(MusicBrainzSearchTest, ArtistWithoutAlbumsIsNotFound) {
  service.artists = {{u"Pink"_s, 100, {}}};
  PlantOldCatalogue();
  EXPECT_EQ(Run(), SearchEnd::kNotFound);
  EXPECT_EQ(window.status, u"Not found"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
}

// One reply given to all requests of a run, with the status line and end code that must follow
// from it.
struct FirstAnswerCase {
  const char* name;
  HttpReply reply;
  QString status;
  SearchEnd end;
};

class FirstAnswerTest : public MusicBrainzSearchTest,
                        public ::testing::WithParamInterface<FirstAnswerCase> {
};

TEST_P(FirstAnswerTest, EndsEarlyAndLeavesTheCatalogue) {
  const FirstAnswerCase& c = GetParam();
  service.artists = {{u"Pink"_s, 100, {Release(u"P"_s, {1000})}}};
  // The hook answers each request alike, so a busy reply is also what the retries get. The
  // reference to the case stays valid, since the parameter outlives the test body.
  service.hook = [&](int, const QByteArray&) {
    return std::optional<HttpReply>(c.reply);
  };
  PlantOldCatalogue();
  EXPECT_EQ(Run(), c.end);
  EXPECT_EQ(window.status, c.status);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
  EXPECT_FALSE(window.stop_visible);
  EXPECT_FALSE(window.wait_cursor);
  // Nothing of a broken answer shows.
  for (const QString& s : window.status_history) {
    EXPECT_FALSE(s.contains(u"html"_s)) << s.toStdString();
  }
}

// "Html" is no JSON at all, while "WrongShape" is valid JSON whose artists entry is not an array;
// both count as an unreadable answer. "AlwaysBusy" uses up its tries first. "Nothing" is a reply
// without status or body and means no connection; the dialog reports false, so the request is not
// repeated.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstAnswerTest,
    ::testing::Values(FirstAnswerCase{"Html", Ok("<html>maintenance</html>"),
                                      UnexpectedAnswerStatus(),
                                      SearchEnd::kBadAnswer},
                      FirstAnswerCase{"WrongShape", Ok(R"({"artists":"none"})"),
                                      UnexpectedAnswerStatus(),
                                      SearchEnd::kBadAnswer},
                      FirstAnswerCase{"ServerError",
                                      {500, {}, "<html>oops</html>"},
                                      UnexpectedAnswerStatus(),
                                      SearchEnd::kBadAnswer},
                      FirstAnswerCase{"AlwaysBusy",
                                      {503, "1", "{}"},
                                      BusyStatus(),
                                      SearchEnd::kBadAnswer},
                      FirstAnswerCase{"Nothing",
                                      {},
                                      u"Check Internet Connection"_s,
                                      SearchEnd::kNoConnection}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicBrainzSearchTest, NoAnswerOffersTheDialogOnce) {
  service.artists = {{u"Pink"_s, 100, {Release(u"P"_s, {1000})}}};
  service.hook = [](int n, const QByteArray&) -> std::optional<HttpReply> {
    // An empty reply stands for a request that never reached the service.
    if (n == 1) return HttpReply{};
    return std::nullopt;
  };
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(service.urls.size(), 1);

  // The dialog now reports success, so the failed request is sent a second time and gets through.
  dialog.started = true;
  // Makes the hook count from 1 again. Otherwise the second run would start above 1, meet no
  // failure and never open the dialog.
  service.urls.clear();
  EXPECT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(dialog.runs, 2);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Pink: P"_s});
}

// A request cut short by Stop is no missing connection, also not the one
// that follows the dialog.
TEST_F(MusicBrainzSearchTest, StopBeforeTheFirstAnswerEndsWithoutTheDialog) {
  service.artists = {{u"Pink"_s, 100, {Release(u"P"_s, {1000})}}};
  PlantOldCatalogue();
  dialog.started = true;
  int stopped_at = 1;
  service.hook = [&](int n, const QByteArray&) -> std::optional<HttpReply> {
    // Requests before stopped_at fail like a lost connection, and the one at stopped_at fails with
    // the stop flag set. The replies are the same, so the flag alone must tell the two apart.
    if (n > stopped_at) return std::nullopt;
    if (n == stopped_at) stop.store(true);
    return HttpReply{};
  };
  EXPECT_EQ(Run(), SearchEnd::kStopped);
  EXPECT_EQ(dialog.runs, 0);
  EXPECT_EQ(service.urls.size(), 1);
  EXPECT_EQ(window.status, u"Stopped"_s);

  // The first request now fails without a stop and brings up the dialog; the repeated one is then
  // stopped. The flag is still set from the first run, so two requests here mean that a search
  // clears it when it starts.
  stopped_at = 2;
  service.urls.clear();
  EXPECT_EQ(Run(), SearchEnd::kStopped);
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(service.urls.size(), 2);
  EXPECT_EQ(window.status, u"Stopped"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
  EXPECT_FALSE(window.stop_visible);
  EXPECT_FALSE(window.wait_cursor);
}

TEST_F(MusicBrainzSearchTest, BusyServiceIsWaitedForAsItAsks) {
  service.artists = {{u"Pink"_s, 100, {Release(u"P"_s, {1000})}}};
  service.hook = [](int n, const QByteArray&) -> std::optional<HttpReply> {
    // The first busy reply asks for 3 seconds. The second names no time, so the search uses its
    // own, which is 4 seconds after the second try.
    if (n == 1) return HttpReply{503, "3", "{}"};
    if (n == 2) return HttpReply{429, {}, "{}"};
    return std::nullopt;
  };
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // Three tries of the artist search and one browse.
  EXPECT_EQ(service.urls.size(), 4);
  EXPECT_EQ(service.urls[0], service.urls[2]);  // the same request, 3 tries
  // The arguments are the seconds to wait and the number of the try that follows.
  EXPECT_TRUE(window.status_history.contains(BusyWaitStatus(3, 2)));
  EXPECT_TRUE(window.status_history.contains(BusyWaitStatus(4, 3)));
  // The busy waits, each followed by the rate's own wait for what is left.
  ASSERT_GE(clock.waits.size(), 2u);
  EXPECT_EQ(clock.waits[0], seconds(3));
  EXPECT_EQ(clock.waits[1], seconds(4));
  EXPECT_EQ(window.status, u"Albums showed 1 of 1"_s);
}

TEST_F(MusicBrainzSearchTest, ThreeBusyAnswersAtMost) {
  service.hook = [](int, const QByteArray&) {
    return std::optional<HttpReply>(HttpReply{503, {}, "{}"});
  };
  EXPECT_EQ(Run(), SearchEnd::kBadAnswer);
  // No artists are needed, since the hook answers everything.
  EXPECT_EQ(service.urls.size(), kServiceTries);
  // Three tries have two waits between them: after the last busy reply the search gives up without
  // waiting. With no time named by the service, the waits are 2 and then 4 seconds.
  ASSERT_EQ(clock.waits.size(), 2u);
  EXPECT_EQ(clock.waits[0], seconds(2));
  EXPECT_EQ(clock.waits[1], seconds(4));
  EXPECT_EQ(window.status, BusyStatus());
}

TEST_F(MusicBrainzSearchTest, StopEndsABusyWaitAtOnce) {
  service.hook = [](int, const QByteArray&) {
    return std::optional<HttpReply>(HttpReply{503, "30", "{}"});
  };
  // Sets the flag as the 30-second wait begins. The wait then returns false, and the single
  // request shows that no retry follows.
  clock.on_wait = [&] { stop.store(true); };
  PlantOldCatalogue();
  EXPECT_EQ(Run(), SearchEnd::kStopped);
  EXPECT_EQ(service.urls.size(), 1);
  EXPECT_EQ(window.status, u"Stopped"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
}

TEST_F(MusicBrainzSearchTest, StopDuringTheAlbumsEndsWithTheSummary) {
  service.artists = {{u"Pink"_s, 100, Series(u"Vol"_s, 250)}};
  settings.MaxAlbumCheck = false;
  int albums_seen = 0;
  window.on_message = [&] {
    // Sets the flag right when the count grows to 150, in the middle of the second page. The exact
    // 150 expected below requires the search to look at the flag after each album, not just
    // between pages.
    if (window.tree.CountAlbums() > albums_seen &&
        window.tree.CountAlbums() >= 150) {
      stop.store(true);
    }
    albums_seen = window.tree.CountAlbums();
  };
  // Once albums have been shown, a stop ends as a normal search with a summary. A stop before the
  // first album ends as kStopped instead.
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(service.BrowseOffsets(), (QList<int>{0, 100}));
  EXPECT_EQ(window.tree.CountAlbums(), 150);
  EXPECT_EQ(window.status, u"Albums showed 150 of 250"_s);
}

// The second browse page (request 3 on) goes wrong: what was read stays,
// and the summary says why the rest is missing.
struct LaterFailureCase {
  const char* name;
  HttpReply reply;  // the answer to request 3 and every one after it
  QString status;
};

// GoogleTest finds this overload by the type of the argument and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const LaterFailureCase& c, std::ostream* os) { *os << c.name; }

class MusicBrainzLaterFailureTest
    : public MusicBrainzSearchTest,
      public ::testing::WithParamInterface<LaterFailureCase> {};

TEST_P(MusicBrainzLaterFailureTest, KeepsWhatWasReadAndSaysWhy) {
  service.artists = {{u"Pink"_s, 100, Series(u"Vol"_s, 250)}};
  settings.MaxAlbumCheck = false;
  const HttpReply reply = GetParam().reply;
  service.hook = [reply](int n, const QByteArray&) -> std::optional<HttpReply> {
    // Request 1 is the artist search and request 2 the first page, so 100 of the 250 albums are
    // read before the trouble starts. Later requests fail too, so a retry cannot rescue the page.
    if (n >= 3) return reply;
    return std::nullopt;
  };
  // A failure after albums were read has its own end code. The same replies to the first request
  // end as kBadAnswer or kNoConnection and leave the old tree in place.
  ASSERT_EQ(Run(), SearchEnd::kIncomplete);
  EXPECT_EQ(window.tree.CountAlbums(), 100);
  EXPECT_EQ(window.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MusicBrainzLaterFailureTest,
    ::testing::Values(
        LaterFailureCase{"NotJson", Ok("<html>"),
                         u"Albums showed 100 of 250 (incomplete: an answer of "
                         u"MusicBrainz could not be read)"_s},
        LaterFailureCase{"StaysBusy", HttpReply{503, "0", {}},
                         u"Albums showed 100 of 250 (incomplete: MusicBrainz "
                         u"stayed busy)"_s},
        LaterFailureCase{"ServerError", HttpReply{500, {}, "oops"},
                         u"Albums showed 100 of 250 (incomplete: an answer of "
                         u"MusicBrainz could not be read)"_s},
        LaterFailureCase{"ConnectionLost", HttpReply{},
                         u"Albums showed 100 of 250 (incomplete: MusicBrainz "
                         u"could not be reached)"_s}),
    testing::CaseName());

TEST_F(MusicBrainzSearchTest, LimitZeroReadsNothing) {
  service.artists = {{u"Pink"_s, 100, {Release(u"P"_s, {1000})}}};
  settings.MaxAlbumCheck = true;
  settings.MaxAlbum = 0;
  PlantOldCatalogue();
  // The service would answer, yet a limit of 0 ends in the same way as a missing connection,
  // message included, and does not empty the tree.
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_EQ(window.status, u"Check Internet Connection"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
}

TEST_F(MusicBrainzSearchTest, BlankWordsOrABadUrlSendNothing) {
  // Spaces and a tab count as no words. The search then ends before it writes a status or sends a
  // request.
  window.search_text = u"  \t "_s;
  EXPECT_EQ(Run(), SearchEnd::kNoWords);
  EXPECT_TRUE(service.urls.isEmpty());
  EXPECT_TRUE(window.status_history.isEmpty());

  window.search_text = u"pink"_s;
  // An address that is not a web address is turned down before the first request, with the same
  // message as a missing connection.
  settings.MusicBrainzUrl = "file:///etc/passwd";
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_TRUE(service.urls.isEmpty());
  EXPECT_EQ(window.status, u"Check Internet Connection"_s);
}

TEST_F(MusicBrainzSearchTest, TitleModeLooksUpPassingReleases) {
  service.artists = {
      {u"Echo Twins"_s,
       100,
       {Release(u"Echo"_s, {200000}), Release(u"Other"_s, {1000}),
        Release(u"Echo (Live)"_s, {240000})}},
      {u"Someone"_s, 100, {Release(u"Echoes"_s, {300000})}}};
  window.mode = SearchMode::kTitle;
  window.search_text = u"echo"_s;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(
      TreeText(window.tree),
      (QStringList{u"Echo Twins: Echo, Echo (Live)"_s, u"Someone: Echoes"_s}));
  // One search, three look-ups: "Other" fails the word test.
  EXPECT_EQ(service.urls.size(), 4);
  EXPECT_TRUE(window.status_history.contains(u"3 Albums found"_s));
  EXPECT_EQ(window.status, u"Albums showed 3 of 3"_s);
}

TEST_F(MusicBrainzSearchTest, TitleModeLeavesOutALookUpThatDoesNotRead) {
  service.artists = {
      {u"Echo Twins"_s,
       100,
       {Release(u"Echo"_s, {200000}), Release(u"Echo 2"_s, {240000}),
        Release(u"Echo 3"_s, {250000})}}};
  window.mode = SearchMode::kTitle;
  window.search_text = u"echo"_s;
  // Three releases pass the word test, but only two may be looked up, so "Echo 3" is never
  // reached.
  settings.MaxAlbum = 2;
  service.hook = [](int n, const QByteArray&) -> std::optional<HttpReply> {
    // Request 2 is the look-up of the first hit. Its track list holds a number instead of an
    // object, so the album cannot be read.
    if (n == 2) return Ok(R"({"title":"Echo","media":[{"tracks":[1]}]})");
    return std::nullopt;
  };
  // Here the unreadable release was a whole answer, so the result is incomplete. In artist mode a
  // broken entry within a readable page is left out without such a note.
  ASSERT_EQ(Run(), SearchEnd::kIncomplete);
  // The limit counts look-ups: the broken one used up a place.
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Echo Twins: Echo 2"_s});
  EXPECT_EQ(window.status,
            u"Albums showed 1 of 2 (incomplete: an answer of MusicBrainz "
            u"could not be read)"_s);
}

// An edition as the service browses or looks it up: its group, status,
// date and media with tracks ("title=ms" each; a "video:" title is a video
// recording).
QJsonObject Edition(int id, const QString& title, int group,
                    const QString& first_release, const QString& status,
                    const QString& date,
                    const std::vector<std::pair<QString, QStringList>>& media) {
  QJsonArray media_list;
  // Positions count from 1, for media over the edition and for tracks over each medium.
  int position = 0;
  for (const auto& [format, tracks] : media) {
    QJsonArray track_list;
    int k = 0;
    for (const QString& track : tracks) {
      // The flag goes on the recording, not on the track. One service case adds a video of 1200000
      // ms and still expects 18:58, which is 811 plus 327 seconds of audio.
      const bool video = track.startsWith(u"video:"_s);
      // The text is split at the first equals sign, so a title must not contain one: the rest
      // would not read as a number and the length would become 0.
      const QString name = track.section(u'=', 0, 0).remove(u"video:"_s);
      const int ms = track.section(u'=', 1).toInt();
      ++k;
      track_list.append(QJsonObject{
          {u"position"_s, k},
          {u"number"_s, QString::number(k)},
          {u"title"_s, name},
          {u"length"_s, ms},
          {u"recording"_s, QJsonObject{{u"id"_s, Id(900000 + id * 100 + k)},
                                       {u"title"_s, name},
                                       {u"length"_s, ms},
                                       {u"video"_s, video}}}});
    }
    media_list.append(QJsonObject{{u"position"_s, ++position},
                                  {u"format"_s, format},
                                  {u"track-count"_s, track_list.size()},
                                  {u"tracks"_s, track_list}});
  }
  // Editions with the same group number share a group id, and that makes them one album. The
  // group's first release date is kept apart from the edition's own date, so a reissue of 2006 can
  // still belong to an album of 1983.
  QJsonObject release{{u"id"_s, Id(id)},
                      {u"title"_s, title},
                      {u"release-group"_s,
                       QJsonObject{{u"id"_s, Id(500000 + group)},
                                   {u"title"_s, title},
                                   {u"primary-type"_s, u"Album"_s},
                                   {u"secondary-types"_s, QJsonArray{}},
                                   {u"first-release-date"_s, first_release}}},
                      {u"date"_s, date},
                      {u"country"_s, u"GB"_s},
                      {u"media"_s, media_list}};
  // An empty status leaves the field out altogether, as for an edition whose status is not known.
  if (!status.isEmpty()) release[u"status"_s] = status;
  return release;
}

// The lengths add up to 1056 seconds, the 17:36 that DarkSideTree() expects.
const QStringList kDarkSideTracks{u"Speak to Me=90000"_s, u"Breathe=163000"_s,
                                  u"Time=421000"_s, u"Money=382000"_s};

// The 25 editions of one album: vinyl, cassettes, CDs and reissues.
std::vector<QJsonObject> DarkSideEditions() {
  std::vector<QJsonObject> out;
  const QStringList formats{u"12\" Vinyl"_s, u"Cassette"_s, u"CD"_s, u"SACD"_s,
                            u"Digital Media"_s};
  // Multiplying by 7 scatters the years, so the list is not in date order: editions 0, 1 and 2 are
  // of 1973, 1980 and 1987, and edition 8 is of 1979 again. Whoever wants the earliest CD has to
  // compare dates instead of taking the first entry.
  for (int n = 0; n < 25; ++n) {
    // The earliest CD is the seventh edition, of 1979.
    const int year = n == 6 ? 1979 : 1973 + (n * 7) % 50;
    // Apart from the one set by hand, editions before 1983 are vinyl or cassette and later ones
    // are CD, SACD or digital. That leaves edition 6 as the earliest CD by four years or more.
    const QString format = n == 6        ? u"CD"_s
                           : year < 1983 ? formats[n % 2]
                                         : formats[2 + n % 3];
    // All editions have group 1 and the same tracks. One is a bootleg, so the choice between
    // editions also meets a status other than official.
    out.push_back(Edition(
        100 + n, u"The Dark Side of the Moon"_s, 1, u"1973-03-01"_s,
        n == 4 ? u"Bootleg"_s : u"Official"_s,
        QString::number(year) + u"-03-24"_s, {{format, kDarkSideTracks}}));
  }
  return out;
}

// One search with the catalogue it runs on, the exact tree it must give and the requests it may
// cost.
struct ServiceCase {
  std::string name;
  SearchMode mode;
  QString words;
  std::vector<FakeService::Artist> artists;
  // One line a node, indented by depth, with the cells after the name set off by bars. An album
  // line ends in its genre, which is empty in these cases.
  QStringList tree;  // TreeLines
  // An upper bound, not an exact number. It shows that editions are not looked up one by one: 25
  // editions of one album may cost 3 requests.
  int most_requests;
};

void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

class MusicBrainzServiceCaseTest
    : public MusicBrainzSearchTest,
      public ::testing::WithParamInterface<ServiceCase> {};

// The limit of 20 albums is on, so a case with 25 editions would lose entries if editions were
// counted as albums.
TEST_P(MusicBrainzServiceCaseTest, AlbumsAsTheServiceKnowsThem) {
  const ServiceCase& c = GetParam();
  window.mode = c.mode;
  window.search_text = c.words;
  service.artists = c.artists;
  settings.MaxAlbumCheck = true;
  settings.MaxAlbum = 20;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead) << window.status.toStdString();
  EXPECT_EQ(testing::TreeLines(window.tree), c.tree);
  EXPECT_LE(service.urls.size(), c.most_requests);
}

// The one album the editions of DarkSideEditions() make, as the tree shows
// it.
QStringList DarkSideTree() {
  // The year is that of the group's first release, 1973, although no CD in the list is older than
  // 1979.
  return {u"Pink Floyd"_s,
          u"  The Dark Side of the Moon|1973|17:36|"_s,
          u"    Speak to Me|1|1:30|"_s,
          u"    Breathe|2|2:43|"_s,
          u"    Time|3|7:01|"_s,
          u"    Money|4|6:22|"_s};
}

// Makes the extra fields for two artists who share a name. The text in the disambiguation is what
// the tree puts in brackets to tell them apart.
QJsonObject Disambiguated(const QString& text) {
  return {{u"sort-name"_s, u"Fred"_s}, {u"disambiguation"_s, text}};
}

// The lengths and titles reveal which edition was chosen. In the New Order case the earliest CD,
// of 2006, runs 316000 ms and gives 5:16; the vinyl would give 5:15, and the later set would add a
// second track. The year is still the group's 1983. In the last case an edition that lists tracks
// wins over an official one that lists none, while a group without tracks in any edition becomes
// an album with an empty time.
INSTANTIATE_TEST_SUITE_P(
    Searches, MusicBrainzServiceCaseTest,
    ::testing::Values(
        // Was 20 identical albums in 21 requests.
        ServiceCase{"TitleEditionsAreOneAlbum",
                    SearchMode::kTitle,
                    u"the dark side of the moon"_s,
                    {{u"Pink Floyd"_s, 100, DarkSideEditions()}},
                    DarkSideTree(),
                    3},
        // Was a phrase: the words had to stand side by side.
        ServiceCase{"TitleWordsInAnyOrder",
                    SearchMode::kTitle,
                    u"moon dark side"_s,
                    {{u"Pink Floyd"_s, 100, DarkSideEditions()}},
                    DarkSideTree(),
                    3},
        // Was one album per edition, the reissue showing 2006.
        ServiceCase{
            "ArtistEditionsOneAlbumWithTheGroupsYear",
            SearchMode::kArtist,
            u"new order"_s,
            {{u"New Order"_s,
              100,
              {Edition(1, u"Power, Corruption & Lies"_s, 1, u"1983-05-02"_s,
                       u"Official"_s, u"1983-05-02"_s,
                       {{u"12\" Vinyl"_s, {u"Age of Consent=315000"_s}}}),
               Edition(2, u"Technique"_s, 2, u"1989-01-30"_s, u"Official"_s,
                       u"1989-01-30"_s, {{u"CD"_s, {u"Fine Time=284000"_s}}}),
               Edition(3, u"Power, Corruption & Lies"_s, 1, u"1983-05-02"_s,
                       u"Official"_s, u"2006-03-06"_s,
                       {{u"CD"_s, {u"Age of Consent=316000"_s}}}),
               Edition(4, u"Power, Corruption & Lies"_s, 1, u"1983-05-02"_s,
                       u"Official"_s, u"2008-09-29"_s,
                       {{u"CD"_s, {u"Age of Consent=315000"_s}},
                        {u"CD"_s, {u"Blue Monday=448000"_s}}})}}},
            {u"New Order"_s, u"  Power, Corruption & Lies|1983|5:16|"_s,
             u"    Age of Consent|1|5:16|"_s, u"  Technique|1989|4:44|"_s,
             u"    Fine Time|1|4:44|"_s},
            3},
        // Were one "Fred" node holding both artists' albums.
        ServiceCase{
            "SameNameArtistsStayApart",
            SearchMode::kArtist,
            u"fred"_s,
            {{u"Fred"_s,
              100,
              {Edition(1, u"Harmony Road"_s, 1, u"1994"_s, u"Official"_s,
                       u"1994"_s, {{u"CD"_s, {u"Sweet Adeline=150000"_s}}})},
              Disambiguated(u"US barbershop quartet"_s)},
             {u"Fred"_s,
              100,
              {Edition(2, u"Can't Stop Now"_s, 2, u"2009-05-01"_s,
                       u"Official"_s, u"2009-05-01"_s,
                       {{u"CD"_s, {u"Lonesome=201000"_s}}})},
              Disambiguated(u"Irish indie band"_s)}},
            {u"Fred (US barbershop quartet)"_s, u"  Harmony Road|1994|2:30|"_s,
             u"    Sweet Adeline|1|2:30|"_s, u"Fred (Irish indie band)"_s,
             u"  Can't Stop Now|2009|3:21|"_s, u"    Lonesome|1|3:21|"_s},
            3},
        // Was "Not found": the accent.
        ServiceCase{
            "AccentsAsTheServiceIgnoresThem",
            SearchMode::kArtist,
            u"bjork"_s,
            {{u"Björk"_s,
              100,
              {Edition(1, u"Homogenic"_s, 1, u"1997-09-22"_s, u"Official"_s,
                       u"1997-09-22"_s, {{u"CD"_s, {u"Jóga=305000"_s}}})},
              {{u"sort-name"_s, u"Björk"_s}}}},
            {u"Björk"_s, u"  Homogenic|1997|5:05|"_s, u"    Jóga|1|5:05|"_s},
            2},
        // Were "Not found": the service's typographic marks.
        ServiceCase{
            "TypographicApostropheInTitle",
            SearchMode::kTitle,
            u"mumford's"_s,
            {{u"The Kentucky Headhunters"_s,
              100,
              {Edition(1, u"Mumford’s"_s, 1, u"2015"_s, u"Official"_s,
                       u"2015"_s, {{u"CD"_s, {u"Mumford’s=200000"_s}}})}}},
            {u"The Kentucky Headhunters"_s, u"  Mumford’s|2015|3:20|"_s,
             u"    Mumford’s|1|3:20|"_s},
            2},
        ServiceCase{"TypographicHyphenInArtist",
                    SearchMode::kArtist,
                    u"fifteen fifty-three"_s,
                    {{u"Fifteen Fifty‐Three"_s,
                      100,
                      {Edition(1, u"Grey"_s, 1, u"2012"_s, u"Official"_s,
                               u"2012"_s, {{u"CD"_s, {u"Blue=180000"_s}}})}}},
                    {u"Fifteen Fifty‐Three"_s, u"  Grey|2012|3:00|"_s,
                     u"    Blue|1|3:00|"_s},
                    2},
        // Was "Not found": only the name was tested.
        ServiceCase{
            "AliasFindsTheArtist",
            SearchMode::kArtist,
            u"formerly known"_s,
            {{u"Prince"_s,
              100,
              {Edition(1, u"Emancipation"_s, 1, u"1996-11-19"_s, u"Official"_s,
                       u"1996-11-19"_s,
                       {{u"CD"_s, {u"Jam of the Year=359000"_s}}})},
              {{u"sort-name"_s, u"Prince"_s},
               {u"aliases"_s,
                QJsonArray{QJsonObject{
                    {u"name"_s, u"The Artist Formerly Known as Prince"_s},
                    {u"sort-name"_s,
                     u"Artist Formerly Known as Prince, The"_s}}}}}}},
            {u"Prince"_s, u"  Emancipation|1996|5:59|"_s,
             u"    Jam of the Year|1|5:59|"_s},
            2},
        // Was the concert film's tracks among the album's.
        ServiceCase{
            "VideoTracksAreNoAudioTracks",
            SearchMode::kArtist,
            u"pink floyd"_s,
            {{u"Pink Floyd"_s,
              100,
              {Edition(1, u"Wish You Were Here"_s, 1, u"1975-09-12"_s,
                       u"Official"_s, u"2011-09-26"_s,
                       {{u"CD"_s, {u"Shine On You Crazy Diamond=811000"_s}},
                        {u"DVD-Video"_s,
                         {u"video:Shine On (Wembley)=1200000"_s}},
                        {u"CD"_s, {u"Have a Cigar=327000"_s}}})}}},
            {u"Pink Floyd"_s, u"  Wish You Were Here|1975|18:58|"_s,
             u"    Shine On You Crazy Diamond|1|13:31|"_s,
             u"    Have a Cigar|2|5:27|"_s},
            2},
        // Were one "Fred" node holding both artists' albums.
        ServiceCase{
            "TitleSameNameArtistsStayApart",
            SearchMode::kTitle,
            u"harmony"_s,
            {{u"Fred"_s,
              100,
              {Edition(1, u"Harmony Road"_s, 1, u"1994"_s, u"Official"_s,
                       u"1994"_s, {{u"CD"_s, {u"Sweet Adeline=150000"_s}}})},
              Disambiguated(u"US barbershop quartet"_s)},
             {u"Fred"_s,
              100,
              {Edition(2, u"Harmony"_s, 2, u"2009-05-01"_s, u"Official"_s,
                       u"2009-05-01"_s, {{u"CD"_s, {u"Lonesome=201000"_s}}}),
               Edition(3, u"Harmony Road"_s, 3, u"2011"_s, u"Official"_s,
                       u"2011"_s, {{u"CD"_s, {u"Hills=100000"_s}}})},
              Disambiguated(u"Irish indie band"_s)}},
            {u"Fred (US barbershop quartet)"_s, u"  Harmony Road|1994|2:30|"_s,
             u"    Sweet Adeline|1|2:30|"_s, u"Fred (Irish indie band)"_s,
             u"  Harmony|2009|3:21|"_s, u"    Lonesome|1|3:21|"_s,
             u"  Harmony Road|2011|1:40|"_s, u"    Hills|1|1:40|"_s},
            4},
        // Was left out: no edition of the group lists its tracks.
        ServiceCase{
            "GroupWithoutTracksIsAnAlbumWithoutTracks",
            SearchMode::kArtist,
            u"pink floyd"_s,
            {{u"Pink Floyd"_s,
              100,
              {Edition(1, u"Ummagumma"_s, 1, u"1969-11-07"_s, u"Official"_s,
                       u"1969-11-07"_s, {{u"12\" Vinyl"_s, {}}}),
               Edition(2, u"Ummagumma"_s, 1, u"1969-11-07"_s, u"Official"_s,
                       u"1987"_s, {{u"CD"_s, {}}}),
               Edition(3, u"Meddle"_s, 2, u"1971-10-30"_s, u"Official"_s,
                       u"1971-10-30"_s, {{u"CD"_s, {u"Echoes=1411000"_s}}})}}},
            {u"Pink Floyd"_s, u"  Ummagumma|1969||"_s,
             u"  Meddle|1971|23:31|"_s, u"    Echoes|1|23:31|"_s},
            2},
        // The official edition lists no tracks.
        ServiceCase{
            "AnEditionWithTracksBeforeOneWithout",
            SearchMode::kArtist,
            u"pink floyd"_s,
            {{u"Pink Floyd"_s,
              100,
              {Edition(1, u"Meddle"_s, 1, u"1971-10-30"_s, u"Official"_s,
                       u"1971-10-30"_s, {{u"CD"_s, {}}}),
               Edition(2, u"Meddle"_s, 1, u"1971-10-30"_s, QString(), u"1990"_s,
                       {{u"CD"_s, {u"Echoes=1411000"_s}}})}}},
            {u"Pink Floyd"_s, u"  Meddle|1971|23:31|"_s,
             u"    Echoes|1|23:31|"_s},
            2}),
    testing::CaseName());

// An artist's early albums with many editions each, more than a page:
// the album limit counts albums, not editions.
TEST_F(MusicBrainzSearchTest, EditionsDoNotFillTheAlbumLimit) {
  std::vector<QJsonObject> releases;
  // Makes 180 editions of 30 albums, with the six editions of an album next to each other. The
  // first page of 100 ends within album 16, so the 20 albums wanted need a second page.
  for (int album = 0; album < 30; ++album) {
    for (int edition = 0; edition < 6; ++edition) {
      // The third edition of each album is the CD and has its own track title, so the tree shows
      // which one was taken. The lengths differ by a few milliseconds and all show as 1:40, so the
      // time cannot give it away.
      releases.push_back(
          Edition(album * 10 + edition, u"Album %1"_s.arg(album), album,
                  QString::number(1970 + album), u"Official"_s,
                  QString::number(1970 + album + edition * 5),
                  {{edition == 2 ? u"CD"_s : u"12\" Vinyl"_s,
                    {(edition == 2 ? u"Side (CD)=%1"_s : u"Side=%1"_s)
                         .arg(100000 + edition)}}}));
    }
  }
  service.artists = {{u"Pink"_s, 100, releases}};
  settings.MaxAlbumCheck = true;
  settings.MaxAlbum = 20;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(window.tree.CountAlbums(), 20);
  const QStringList lines = testing::TreeLines(window.tree);
  EXPECT_TRUE(lines.contains(u"  Album 0|1970|1:40|"_s));
  EXPECT_TRUE(lines.contains(u"  Album 19|1989|1:40|"_s));
  // The CD edition of each album is the one shown.
  EXPECT_EQ(lines.count(u"    Side (CD)|1|1:40|"_s), 20);
  // Album 20 would be the twenty-first, one past the limit.
  EXPECT_FALSE(lines.contains(u"  Album 20|1990|1:40|"_s));
  // 1 search and 2 pages of 100 editions: at most the albums shown + 3.
  EXPECT_EQ(service.BrowseOffsets(), (QList<int>{0, 100}));
  EXPECT_LE(service.urls.size(), 20 + 3);
}

}  // namespace
}  // namespace albumhound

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
#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using std::chrono::seconds;
using testing::FakeSearchWindow;

class FakeClock : public PaceClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return now; }
  bool Wait(Duration span, const StopFlag& stop) override {
    waits.push_back(span);
    if (on_wait) on_wait();
    if (stop.load()) return false;
    now += span;
    return true;
  }
  std::chrono::steady_clock::time_point now{};
  std::vector<Duration> waits;
  std::function<void()> on_wait;
};

// An id in the service's form for a small number.
QString Id(int n) {
  return u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QChar(u'0'));
}

QJsonObject Release(const QString& title, const QList<int>& lengths_ms,
                    const QString& date = u"2001"_s) {
  QJsonArray tracks;
  int k = 0;
  for (int ms : lengths_ms) {
    tracks.append(
        QJsonObject{{u"title"_s, u"Track %1"_s.arg(++k)}, {u"length"_s, ms}});
  }
  return QJsonObject{
      {u"id"_s, Id(qHash(title) % 100000 + 1)},
      {u"title"_s, title},
      {u"date"_s, date},
      {u"media"_s, QJsonArray{QJsonObject{{u"tracks"_s, tracks}}}}};
}

QByteArray Json(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

HttpReply Ok(const QByteArray& body) { return {200, {}, body}; }

// The service as the tests want it: artists with releases, and a hook that
// may answer a request instead (busy, broken, absent).
class FakeService : public JsonFetcher {
 public:
  struct Artist {
    QString name;
    int score;
    std::vector<QJsonObject> releases;
  };

  HttpReply FetchJson(const QByteArray& url) override {
    urls.append(url);
    if (clock) times.push_back(clock->now);
    if (hook) {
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
        hits.append(QJsonObject{{u"id"_s, Id(int(i) + 1)},
                                {u"name"_s, artists[i].name},
                                {u"score"_s, artists[i].score}});
      }
      return Ok(Json({{u"count"_s, hits.size()}, {u"artists"_s, hits}}));
    }
    if (path == u"/ws/2/release"_s && query.hasQueryItem(u"artist"_s)) {
      const QString id = query.queryItemValue(u"artist"_s);
      const int offset = query.queryItemValue(u"offset"_s).toInt();
      for (size_t i = 0; i < artists.size(); ++i) {
        if (Id(int(i) + 1) != id) continue;
        const auto& all = artists[i].releases;
        QJsonArray page;
        for (int k = offset; k < int(all.size()) && k < offset + page_size;
             ++k) {
          page.append(all[size_t(k)]);
        }
        return Ok(Json({{u"release-count"_s, int(all.size())},
                        {u"release-offset"_s, offset},
                        {u"releases"_s, page}}));
      }
      return {404, {}, "{}"};
    }
    if (path == u"/ws/2/release"_s) {
      QJsonArray hits;
      for (const Artist& a : artists) {
        for (const QJsonObject& r : a.releases) {
          QJsonObject hit = r;
          hit.remove(u"media"_s);
          hit[u"artist-credit"_s] =
              QJsonArray{QJsonObject{{u"name"_s, a.name}}};
          hits.append(hit);
        }
      }
      return Ok(Json({{u"count"_s, hits.size()}, {u"releases"_s, hits}}));
    }
    if (path.startsWith(u"/ws/2/release/"_s)) {
      const QString id = path.mid(14);
      for (const Artist& a : artists) {
        for (QJsonObject r : a.releases) {
          if (r[u"id"_s].toString() != id) continue;
          r[u"artist-credit"_s] = QJsonArray{QJsonObject{{u"name"_s, a.name}}};
          return Ok(Json(r));
        }
      }
    }
    return {404, {}, "{}"};
  }

  // The offsets of the browse requests, in order.
  QList<int> BrowseOffsets() const {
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
  int page_size = kMusicBrainzPageSize;
  QList<QByteArray> urls;
  FakeClock* clock = nullptr;
  std::vector<std::chrono::steady_clock::time_point> times;
  std::function<std::optional<HttpReply>(int, const QByteArray&)> hook;
};

class CountingDialog : public ConnectionDialog {
 public:
  bool Run() override {
    ++runs;
    return started;
  }
  bool started = false;
  int runs = 0;
};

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

class MusicBrainzSearchTest : public ::testing::Test {
 protected:
  MusicBrainzSearchTest() {
    settings.Source = SearchSource::kMusicBrainz;
    settings.MusicBrainzUrl = "http://127.0.0.1:9";
    window.search_text = u"pink"_s;
    service.clock = &clock;
  }

  SearchEnd Run() {
    return RunMusicBrainzSearch(window, service, dialog, settings, stop, clock);
  }

  // A tree that an early end must leave alone.
  void PlantOldCatalogue() {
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

TEST_F(MusicBrainzSearchTest, ArtistModeBestPassingArtistsFirstAtMostFive) {
  service.artists = {{u"Floyd Pinkerton"_s, 60, {Release(u"F"_s, {1000})}},
                     {u"Red"_s, 99, {Release(u"R"_s, {1000})}},
                     {u"Pink"_s, 100, {Release(u"P"_s, {1000})}},
                     {u"Pinky"_s, 40, {Release(u"Y"_s, {1000})}},
                     {u"The Pink Panthers"_s, 90, {Release(u"T"_s, {1000})}},
                     {u"Pink Martini"_s, 70, {Release(u"M"_s, {1000})}},
                     {u"PINK noise"_s, 70, {Release(u"N"_s, {1000})}}};
  settings.MaxAlbumCheck = false;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  // "Red" fails the word test; of equal scores the service's order holds;
  // "Pinky" is the sixth.
  EXPECT_EQ(TreeText(window.tree),
            (QStringList{u"Pink: P"_s, u"The Pink Panthers: T"_s,
                         u"Pink Martini: M"_s, u"PINK noise: N"_s,
                         u"Floyd Pinkerton: F"_s}));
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
    if (n < 3) return std::nullopt;
    return Ok(R"({"release-count":1000,"releases":[]})");
  };
  service.page_size = 2;
  settings.MaxAlbumCheck = false;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(service.BrowseOffsets(), (QList<int>{0, 2}));
  EXPECT_EQ(window.status, u"Albums showed 2 of 3"_s);
}

TEST_F(MusicBrainzSearchTest, AlbumLimitCountsAlbumsAcrossArtists) {
  service.artists = {{u"Pink A"_s, 100, Series(u"A"_s, 250)},
                     {u"Pink B"_s, 90, Series(u"B"_s, 5)}};
  settings.MaxAlbumCheck = true;
  settings.MaxAlbum = 20;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(service.BrowseOffsets(), QList<int>{0});
  EXPECT_EQ(window.tree.CountAlbums(), 20);
  EXPECT_TRUE(window.status_history.contains(u"250 Albums found"_s));
  EXPECT_EQ(window.status, u"Albums showed 20 of 20"_s);

  settings.MaxAlbum = 253;
  service.urls.clear();
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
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
  window.on_message = [&] {
    highest_position = std::max(highest_position, window.progress_position);
  };
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  ASSERT_EQ(service.times.size(), 4u);
  for (size_t i = 1; i < service.times.size(); ++i) {
    EXPECT_GE(service.times[i] - service.times[i - 1],
              std::chrono::milliseconds(500));
  }
  EXPECT_EQ(service.times.back() - service.times.front(),
            std::chrono::milliseconds(1500));
  EXPECT_EQ(window.progress_maximum, 4);
  EXPECT_EQ(highest_position, 4);
}

TEST_F(MusicBrainzSearchTest, HalfAlbumsAreNeverAdded) {
  QJsonObject broken = Release(u"Broken"_s, {1000, 2000});
  QJsonArray media = broken[u"media"_s].toArray();
  media.append(u"not a medium"_s);
  broken[u"media"_s] = media;
  service.artists = {
      {u"Pink"_s,
       100,
       {Release(u"Good"_s, {1000}), broken, Release(u"Also good"_s, {3000})}}};
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Pink: Good, Also good"_s});
  EXPECT_EQ(window.status, u"Albums showed 2 of 3"_s);
}

TEST_F(MusicBrainzSearchTest, FilterRemovesEditionsWithEqualTimes) {
  service.artists = {{u"Pink"_s,
                      100,
                      {Release(u"Echo"_s, {200000, 210000}),
                       Release(u"Echo (Remastered)"_s, {203000, 206000}),
                       Release(u"Echo (Live)"_s, {240000, 210000})}}};
  settings.Filter = true;
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Pink: Echo, Echo (Live)"_s});
  EXPECT_EQ(window.status, u"Albums showed 2 of 3"_s);
}

TEST_F(MusicBrainzSearchTest, AlbumNodesCarryTheMappedCells) {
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
  EXPECT_EQ(tree.GetCell(album, 2), u"3:16"_s);
  EXPECT_EQ(tree.GetCell(album, 3), u"rock"_s);
  CatalogueNode* first = tree.FirstChild(album);
  CatalogueNode* second = tree.NextSibling(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tree.GetCell(first, 1), u"1"_s);
  EXPECT_EQ(tree.GetCell(first, 2), u"3:16"_s);
  EXPECT_EQ(tree.GetCell(second, 0), u"Hey You"_s);
  EXPECT_EQ(tree.GetCell(second, 1), u"2"_s);
  EXPECT_EQ(tree.GetCell(second, 2), QString());
}

TEST_F(MusicBrainzSearchTest, NoArtistPassingIsNotFound) {
  service.artists = {{u"Red"_s, 100, {Release(u"R"_s, {1000})}}};
  PlantOldCatalogue();
  EXPECT_EQ(Run(), SearchEnd::kNotFound);
  EXPECT_EQ(window.status, u"Not found"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
  EXPECT_EQ(service.urls.size(), 1);
}

TEST_F(MusicBrainzSearchTest, ArtistWithoutAlbumsIsNotFound) {
  service.artists = {{u"Pink"_s, 100, {}}};
  PlantOldCatalogue();
  EXPECT_EQ(Run(), SearchEnd::kNotFound);
  EXPECT_EQ(window.status, u"Not found"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
}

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
    if (n == 1) return HttpReply{};
    return std::nullopt;
  };
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(service.urls.size(), 1);

  dialog.started = true;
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
    if (n > stopped_at) return std::nullopt;
    if (n == stopped_at) stop.store(true);
    return HttpReply{};
  };
  EXPECT_EQ(Run(), SearchEnd::kStopped);
  EXPECT_EQ(dialog.runs, 0);
  EXPECT_EQ(service.urls.size(), 1);
  EXPECT_EQ(window.status, u"Stopped"_s);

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
    if (n == 1) return HttpReply{503, "3", "{}"};
    if (n == 2) return HttpReply{429, {}, "{}"};
    return std::nullopt;
  };
  ASSERT_EQ(Run(), SearchEnd::kAlbumsRead);
  EXPECT_EQ(service.urls.size(), 4);
  EXPECT_EQ(service.urls[0], service.urls[2]);  // the same request, 3 tries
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
  EXPECT_EQ(service.urls.size(), kServiceTries);
  ASSERT_EQ(clock.waits.size(), 2u);
  EXPECT_EQ(clock.waits[0], seconds(2));
  EXPECT_EQ(clock.waits[1], seconds(4));
  EXPECT_EQ(window.status, BusyStatus());
}

TEST_F(MusicBrainzSearchTest, StopEndsABusyWaitAtOnce) {
  service.hook = [](int, const QByteArray&) {
    return std::optional<HttpReply>(HttpReply{503, "30", "{}"});
  };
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
    if (window.tree.CountAlbums() > albums_seen &&
        window.tree.CountAlbums() >= 150) {
      stop.store(true);
    }
    albums_seen = window.tree.CountAlbums();
  };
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

void PrintTo(const LaterFailureCase& c, std::ostream* os) { *os << c.name; }

class MusicBrainzLaterFailureTest
    : public MusicBrainzSearchTest,
      public ::testing::WithParamInterface<LaterFailureCase> {};

TEST_P(MusicBrainzLaterFailureTest, KeepsWhatWasReadAndSaysWhy) {
  service.artists = {{u"Pink"_s, 100, Series(u"Vol"_s, 250)}};
  settings.MaxAlbumCheck = false;
  const HttpReply reply = GetParam().reply;
  service.hook = [reply](int n, const QByteArray&) -> std::optional<HttpReply> {
    if (n >= 3) return reply;
    return std::nullopt;
  };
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
  EXPECT_EQ(Run(), SearchEnd::kNoConnection);
  EXPECT_EQ(window.status, u"Check Internet Connection"_s);
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Old: Kept"_s});
}

TEST_F(MusicBrainzSearchTest, BlankWordsOrABadUrlSendNothing) {
  window.search_text = u"  \t "_s;
  EXPECT_EQ(Run(), SearchEnd::kNoWords);
  EXPECT_TRUE(service.urls.isEmpty());
  EXPECT_TRUE(window.status_history.isEmpty());

  window.search_text = u"pink"_s;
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
  settings.MaxAlbum = 2;
  service.hook = [](int n, const QByteArray&) -> std::optional<HttpReply> {
    if (n == 2) return Ok(R"({"title":"Echo","media":[{"tracks":[1]}]})");
    return std::nullopt;
  };
  ASSERT_EQ(Run(), SearchEnd::kIncomplete);
  // The limit counts look-ups: the broken one used up a place.
  EXPECT_EQ(TreeText(window.tree), QStringList{u"Echo Twins: Echo 2"_s});
  EXPECT_EQ(window.status,
            u"Albums showed 1 of 2 (incomplete: an answer of MusicBrainz "
            u"could not be read)"_s);
}

}  // namespace
}  // namespace albumhound

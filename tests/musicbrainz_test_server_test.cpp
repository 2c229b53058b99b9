// The MusicBrainz answers of tools/test_server.py, asked over plain HTTP:
// the end-to-end tests of the MusicBrainz source only mean something when
// the server keeps the web service's search, browse and busy rules.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::CaseName;
using albumhound::testing::TestServerProcess;

// Get sets status last, once the whole body is in. A reply that broke off after its headers may
// therefore have headers filled but still status 0, so callers can test status alone to know the
// body is complete.
struct Reply {
  int status = 0;                        // 0: no answer came
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;                       // as sent, maybe compressed
};

// One HTTP/1.1 connection to the server, kept for as many requests as the
// server allows.
class Connection {
 public:
  // Waits up to ten seconds and reports nothing itself. A failed connect shows up later, when Get
  // finds the socket not connected and returns a reply with status 0.
  explicit Connection(int port) {
    socket_.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    socket_.waitForConnected(10000);
  }

  // Sends one GET and blocks until its answer is read to the end or time runs out. extra_headers
  // goes straight in front of the blank line that ends the request, so it must be whole header
  // lines, each with its own "\r\n".
  Reply Get(const QByteArray& target, const QByteArray& extra_headers = {}) {
    Reply reply;
    if (socket_.state() != QAbstractSocket::ConnectedState) return reply;
    socket_.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                  "User-Agent: albumhound-test/1.0\r\n" + extra_headers +
                  "\r\n");
    // One limit of twenty seconds covers headers and body together; it doesn't start again with
    // each read.
    const QDeadlineTimer deadline(20000);
    int header_end = -1;
    // The buffer is searched before the socket is read, because bytes after the previous answer
    // may already be waiting in it.
    while ((header_end = buffer_.indexOf("\r\n\r\n")) < 0) {
      if (!ReadMore(deadline)) return reply;
    }
    // Splitting at "\n" leaves a "\r" at the end of each line. For headers trimmed() takes it off
    // below; in "HTTP/1.1 200 OK\r" it sits after the code, which is the second word.
    const QList<QByteArray> lines = buffer_.left(header_end).split('\n');
    const QList<QByteArray> status_line = lines.front().split(' ');
    if (status_line.size() < 2) return reply;
    for (qsizetype k = 1; k < lines.size(); ++k) {
      // Splitting at the first colon keeps later colons, such as those in a time of day, inside
      // the value.
      const int colon = lines[k].indexOf(':');
      if (colon < 0) continue;
      // Lower-casing the name lets tests look up "retry-after" however the server spells it. A
      // header sent twice keeps its last value, since insert replaces.
      reply.headers.insert(lines[k].left(colon).trimmed().toLower(),
                           lines[k].mid(colon + 1).trimmed());
    }
    // Drops the headers and the four bytes of the blank line, so that the buffer now begins with
    // the body.
    buffer_.remove(0, header_end + 4);
    bool sized = false;
    // A missing header gives an empty value, which doesn't parse as a number and leaves sized
    // false. Without a length there would be no way to tell where the body ends on a connection
    // that stays open.
    const qsizetype length =
        reply.headers.value("content-length").toLongLong(&sized);
    if (!sized) return reply;  // the service always sends a length
    while (buffer_.size() < length) {
      if (!ReadMore(deadline)) return reply;
    }
    reply.body = buffer_.left(length);
    // Removes just this body. Whatever follows it belongs to the next answer and must stay for the
    // next Get.
    buffer_.remove(0, length);
    reply.status = status_line[1].toInt();
    return reply;
  }

 private:
  // Appends what has arrived to buffer_, waiting for the socket only when nothing is ready.
  // Returns false on a timeout, a closed connection or a passed deadline; in the last case the
  // bytes were still appended, but Get gives up.
  bool ReadMore(const QDeadlineTimer& deadline) {
    if (socket_.bytesAvailable() == 0 &&
        !socket_.waitForReadyRead(int(deadline.remainingTime()))) {
      return false;
    }
    buffer_ += socket_.readAll();
    return !deadline.hasExpired();
  }

  // Declared with buffer_ as the state that carries over from one Get to the next: the socket
  // stays open, and the buffer holds bytes read but not yet used.
  QTcpSocket socket_;
  QByteArray buffer_;
};

// Unpacks a complete gzip stream. Damaged or cut-off data gives an empty array rather than the
// part that could be read, so comparing the result with a non-empty plain body fails.
QByteArray Gunzip(const QByteArray& data) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; a bare zlib stream
  // would be refused.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
  // zlib declares its input pointer as non-const, hence the cast; inflate reads from it and
  // doesn't write there.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  QByteArray out;
  char chunk[16384];
  int result = Z_OK;
  // Z_OK means there is more to do. The loop ends with Z_STREAM_END after the trailer, or with an
  // error; input that stops early ends it too, because inflate reports Z_BUF_ERROR once it can
  // make no progress.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    // avail_out is the room left in the chunk, so the difference is what this round wrote. The
    // last round usually fills just part of it.
    out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : QByteArray();
}

// "/ws/2/PATH?KEY=VALUE&...&fmt=json", the values percent-encoded.
QByteArray Target(const QByteArray& path,
                  const QList<QPair<QByteArray, QString>>& pairs) {
  // For path "artist" and the pair query = artist:bjork this builds
  // "/ws/2/artist?query=artist%3Abjork&fmt=json". Each pair ends with "&", so fmt=json can follow
  // directly, and an empty list gives "/ws/2/artist?fmt=json".
  QByteArray target = "/ws/2/" + path + "?";
  for (const auto& [key, value] : pairs) {
    // A "+" between inc values goes as it is, as clients send it.
    target += key + "=" + QUrl::toPercentEncoding(value, "+") + "&";
  }
  return target + "fmt=json";
}

// Gives one entry for each item, in the order of the array. An item without the key adds an empty
// string, so it shows up as an unexpected name in a comparison instead of vanishing.
QStringList Names(const QJsonArray& items, const char* key) {
  QStringList names;
  for (const QJsonValue& item : items) {
    names << item.toObject().value(QLatin1String(key)).toString();
  }
  return names;
}

// Takes the list by value and sorts that copy. Tests use it on both sides of a comparison where
// the order of the answer isn't what they check.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// Drops repeats and sorts the rest, so the result can be compared with a Sorted list of expected
// values. With it, 25 editions of one title count as a single title.
QStringList Distinct(const QStringList& list) {
  QStringList out;
  for (const QString& s : list) {
    if (!out.contains(s)) out << s;
  }
  return Sorted(out);
}

// Adds up the tracks of all discs of a release. A release whose media carry no "tracks" gives 0,
// so the sum means something only for answers asked with inc=recordings.
int TrackCount(const QJsonObject& release) {
  int tracks = 0;
  for (const QJsonValue& medium :
       release.value(QLatin1String("media")).toArray()) {
    tracks += medium.toObject().value(QLatin1String("tracks")).toArray().size();
  }
  return tracks;
}

// Checks that the releases come by date, the undated ones last.
void ExpectDateOrder(const QJsonArray& releases) {
  // Starts empty, which compares below any date, so the first dated release passes. The strings
  // are compared as text: this orders dates written year first, and puts "1973" ahead of
  // "1973-03".
  QString last;
  bool undated_seen = false;
  for (const QJsonValue& value : releases) {
    const QJsonObject release = value.toObject();
    const QString date = release.value(QLatin1String("date")).toString();
    const QString title = release.value(QLatin1String("title")).toString();
    if (date.isEmpty()) {
      // From here on a dated release is an error. The undated one doesn't touch `last`, so later
      // dates are still compared with the latest dated release seen.
      undated_seen = true;
      continue;
    }
    EXPECT_FALSE(undated_seen)
        << "dated after undated: " << title.toStdString();
    // Less or equal, because several releases may share a date.
    EXPECT_LE(last, date) << title.toStdString();
    last = date;
  }
}

// Holds the server that the suites derived from this class ask. Since it is not started anew for
// each test, cases here must not depend on how many requests came before them.
class MusicBrainzServerTest : public ::testing::Test {
 protected:
  // One server for the read-only cases of a suite.
  static void SetUpTestSuite() {
    // GoogleTest calls this once for each suite that inherits it. The suites use the same static
    // pointer in turn, which works because one suite is torn down before the next is set up.
    shared_ = new TestServerProcess(testing::TestServerScript(), {});
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  void SetUp() override {
    // SetUpTestSuite doesn't look at whether the server came up, so it is checked here. A fatal
    // failure in SetUp keeps the test body from running, and each test then reports the server's
    // error.
    ASSERT_TRUE(shared_->ok()) << shared_->error().toStdString();
  }

  // Opens a new connection for each call. A failed request is recorded as a test failure but
  // doesn't stop the caller, which gets an empty object; that is why callers read numbers with
  // toInt(-1) where 0 could be a right answer.
  static QJsonObject Json(const TestServerProcess& server,
                          const QByteArray& target) {
    Connection connection(server.port());
    const Reply reply = connection.Get(target);
    EXPECT_EQ(reply.status, 200) << target.toStdString();
    return QJsonDocument::fromJson(reply.body).object();
  }
  static QJsonObject Json(const QByteArray& target) {
    return Json(*shared_, target);
  }

  // Finds an artist by search and returns its id for browsing. The query must match exactly one
  // artist: "artist:fred" has two hits and would fail here. With no hit the failure is recorded
  // and the id is empty.
  static QString ArtistId(const QString& query) {
    const QJsonArray artists = Json(Target("artist", {{"query", query}}))
                                   .value(QLatin1String("artists"))
                                   .toArray();
    EXPECT_EQ(artists.size(), 1) << query.toStdString();
    return artists.at(0).toObject().value(QLatin1String("id")).toString();
  }

  static TestServerProcess* shared_;
};

// Null except between the set-up and tear-down of a suite, so helpers that read it may be called
// from tests but not from the tables of cases.
TestServerProcess* MusicBrainzServerTest::shared_ = nullptr;

// --- Searches ---

struct SearchCase {
  // Printed by PrintTo in failure messages, so it should tell which rule of the search the case is
  // about.
  std::string name;
  QByteArray kind;  // "artist" or "release"
  QString query;
  // The total the server reports, counting each edition. It can be larger than the list of hits:
  // 26 releases called "The Dark Side of the Moon" come down to two entries, one for Pink Floyd
  // and one for the 25 by Lunar Tribute.
  int count;
  // Artist searches: "name" or "name (disambiguation)" of each hit; release
  // searches: "artist / title", each once.
  QStringList hits;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter; otherwise
// it would print the bytes of the struct. The PrintTo functions further down do the same for their
// cases.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter, since the base is already a test fixture;
// TestWithParam would bring in ::testing::Test a second time. The other suites built on the shared
// server are put together the same way.
class MusicBrainzSearchTest : public MusicBrainzServerTest,
                              public ::testing::WithParamInterface<SearchCase> {
};

TEST_P(MusicBrainzSearchTest, FindsWhatTheServiceFinds) {
  const SearchCase& c = GetParam();
  // The limit of 100 is above the largest count in the table, 26, so one page holds all the hits.
  const QJsonObject answer =
      Json(Target(c.kind, {{"query", c.query}, {"limit", "100"}}));
  // The default of -1 makes an answer without a count fail even in the cases that expect 0.
  EXPECT_EQ(answer.value(QLatin1String("count")).toInt(-1), c.count);
  QStringList hits;
  if (c.kind == "artist") {
    for (const QJsonValue& v :
         answer.value(QLatin1String("artists")).toArray()) {
      const QJsonObject a = v.toObject();
      const QString disambiguation =
          a.value(QLatin1String("disambiguation")).toString();
      hits << a.value(QLatin1String("name")).toString() +
                  (disambiguation.isEmpty()
                       ? QString()
                       : QStringLiteral(" (") + disambiguation + u')');
      EXPECT_GT(a.value(QLatin1String("score")).toInt(), 0);
    }
    // Artists are sorted but not made distinct, so the same artist coming twice fails the case.
    hits = Sorted(hits);
  } else {
    for (const QJsonValue& v :
         answer.value(QLatin1String("releases")).toArray()) {
      const QJsonObject r = v.toObject();
      // Reads the first credited artist only. If the credit is missing, the chain of lookups ends
      // in an empty string and the hit becomes " / title", which matches no expected entry.
      const QString artist = r.value(QLatin1String("artist-credit"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QLatin1String("name"))
                                 .toString();
      hits << artist + QStringLiteral(" / ") +
                  r.value(QLatin1String("title")).toString();
    }
    // Editions share artist and title, so repeats are expected here; how many there are is checked
    // by the count above.
    hits = Distinct(hits);
  }
  EXPECT_EQ(hits, Sorted(c.hits)) << c.query.toStdString();
}

const QString kDarkSide = QStringLiteral("The Dark Side of the Moon");

// The counts belong to the catalogue the server uses when started without switches, and change
// with it. Several cases work in pairs: "player, long" is found as a sort name while "long player"
// is not, which shows that the field is really used and the word order kept. In alias:(pink floyd)
// the field must hold for both words; if "floyd" fell back to a search anywhere, Pink Floyd would
// be found and the count would not be 0.
INSTANTIATE_TEST_SUITE_P(
    Lucene, MusicBrainzSearchTest,
    ::testing::Values(
        SearchCase{"PhraseNeedsAdjacentWords",
                   "release",
                   QStringLiteral("release:\"dark side moon\""),
                   0,
                   {}},
        SearchCase{"PhraseWithAllWords",
                   "release",
                   QStringLiteral("release:\"dark side of the moon\""),
                   26,
                   {QStringLiteral("Pink Floyd / ") + kDarkSide,
                    QStringLiteral("Lunar Tribute / ") + kDarkSide}},
        SearchCase{"PhraseNeedsWordOrder",
                   "release",
                   QStringLiteral("release:\"moon the of side dark\""),
                   0,
                   {}},
        SearchCase{"AndGroupAllWords",
                   "release",
                   QStringLiteral("release:(dark AND side AND moon)"),
                   26,
                   {QStringLiteral("Pink Floyd / ") + kDarkSide,
                    QStringLiteral("Lunar Tribute / ") + kDarkSide}},
        SearchCase{"AndGroupOneWordMissing",
                   "release",
                   QStringLiteral("release:(dark AND side AND sun)"),
                   0,
                   {}},
        SearchCase{"OrEitherTitle",
                   "release",
                   QStringLiteral("release:wall OR release:homogenic"),
                   2,
                   {QStringLiteral("Pink Floyd / The Wall"),
                    QStringLiteral("Björk / Homogenic")}},
        SearchCase{"NotExcludes",
                   "release",
                   QStringLiteral("release:moon NOT release:dark"),
                   2,
                   {QStringLiteral("Lunar Tribute / Moon Singles"),
                    QStringLiteral("Lunar Tribute / Moon Promo")}},
        SearchCase{
            "ReleaseAndArtist",
            "release",
            QStringLiteral("release:\"the wall\" AND artist:\"pink floyd\""),
            1,
            {QStringLiteral("Pink Floyd / The Wall")}},
        SearchCase{
            "ReleaseAndOtherArtist",
            "release",
            QStringLiteral("release:\"the wall\" AND artist:\"lunar tribute\""),
            0,
            {}},
        SearchCase{"HyphenMatchesTypographicHyphen",
                   "release",
                   QStringLiteral("release:\"fifty-three\""),
                   1,
                   {QStringLiteral("Mumford’s Band / Fifteen Fifty‐Three")}},
        SearchCase{"HyphenSplitsWords",
                   "release",
                   QStringLiteral("release:\"fifteen fifty three\""),
                   1,
                   {QStringLiteral("Mumford’s Band / Fifteen Fifty‐Three")}},
        SearchCase{"AccentFolded",
                   "artist",
                   QStringLiteral("artist:bjork"),
                   1,
                   {QStringLiteral("Björk")}},
        SearchCase{"AccentInQuery",
                   "artist",
                   QStringLiteral("artist:BJÖRK"),
                   1,
                   {QStringLiteral("Björk")}},
        SearchCase{"AccentFoldedInSortName",
                   "artist",
                   QStringLiteral("sortname:bjork"),
                   1,
                   {QStringLiteral("Björk")}},
        SearchCase{"AccentFoldedInCredit",
                   "release",
                   QStringLiteral("release:homogenic AND artist:bjork"),
                   1,
                   {QStringLiteral("Björk / Homogenic")}},
        SearchCase{"NameField",
                   "artist",
                   QStringLiteral("name:\"pink floyd\""),
                   1,
                   {QStringLiteral("Pink Floyd (English rock band)")}},
        SearchCase{"AliasField",
                   "artist",
                   QStringLiteral("alias:bjork"),
                   1,
                   {QStringLiteral("Björk")}},
        SearchCase{"AliasIsNotTheName",
                   "artist",
                   QStringLiteral("alias:\"pink floyd\""),
                   0,
                   {}},
        SearchCase{"AliasGroupKeepsItsField",
                   "artist",
                   QStringLiteral("alias:(pink floyd)"),
                   0,
                   {}},
        SearchCase{"SortNameField",
                   "artist",
                   QStringLiteral("sortname:\"player, long\""),
                   1,
                   {QStringLiteral("Long Player")}},
        SearchCase{"SortNameOrderNotNameOrder",
                   "artist",
                   QStringLiteral("sortname:\"long player\""),
                   0,
                   {}},
        SearchCase{"SortNameGroup",
                   "artist",
                   QStringLiteral("sortname:(panthers AND the)"),
                   1,
                   {QStringLiteral("The Pink Panthers")}},
        SearchCase{"PlainApostropheMatchesTypographic",
                   "artist",
                   QStringLiteral("artist:mumford's"),
                   1,
                   {QStringLiteral("Mumford’s Band")}},
        SearchCase{"TypographicApostropheInQuery",
                   "artist",
                   QStringLiteral("artist:\"mumford’s band\""),
                   1,
                   {QStringLiteral("Mumford’s Band")}},
        SearchCase{"OrTwoArtists",
                   "artist",
                   QStringLiteral("artist:bjork OR artist:\"long player\""),
                   2,
                   {QStringLiteral("Björk"), QStringLiteral("Long Player")}},
        SearchCase{"NotArtist",
                   "artist",
                   QStringLiteral("artist:pink NOT artist:floyd"),
                   1,
                   {QStringLiteral("The Pink Panthers")}},
        SearchCase{"AndArtist",
                   "artist",
                   QStringLiteral("artist:pink AND artist:floyd"),
                   1,
                   {QStringLiteral("Pink Floyd (English rock band)")}},
        SearchCase{"UnquotedWordAnywhere",
                   "artist",
                   QStringLiteral("pink"),
                   2,
                   {QStringLiteral("Pink Floyd (English rock band)"),
                    QStringLiteral("The Pink Panthers")}},
        SearchCase{"TwoFreds",
                   "artist",
                   QStringLiteral("artist:fred"),
                   2,
                   {QStringLiteral("Fred (Welsh singer)"),
                    QStringLiteral("Fred (Dutch band)")}}),
    CaseName());

TEST_F(MusicBrainzServerTest, TwoFredsHaveTheirOwnIds) {
  const QJsonArray artists =
      Json(Target("artist", {{"query", QStringLiteral("artist:fred")}}))
          .value(QLatin1String("artists"))
          .toArray();
  // Fatal, because the lines below take the first two entries and would compare empty objects if
  // one were missing.
  ASSERT_EQ(artists.size(), 2);
  const QJsonObject a = artists.at(0).toObject();
  const QJsonObject b = artists.at(1).toObject();
  EXPECT_FALSE(a.value(QLatin1String("id")).toString().isEmpty());
  EXPECT_NE(a.value(QLatin1String("id")), b.value(QLatin1String("id")));
  EXPECT_NE(a.value(QLatin1String("disambiguation")),
            b.value(QLatin1String("disambiguation")));
  // Each id browses its own Fred's releases.
  QStringList titles;
  // The search may return the two in either order, so the titles are gathered from both and
  // compared as a sorted list.
  for (const QJsonObject& fred : {a, b}) {
    const QJsonArray releases =
        Json(Target("release",
                    {{"artist", fred.value(QLatin1String("id")).toString()}}))
            .value(QLatin1String("releases"))
            .toArray();
    // One release for each id shows that browsing goes by id. If it went by name, both requests
    // would return the releases of both artists.
    ASSERT_EQ(releases.size(), 1);
    titles
        << releases.at(0).toObject().value(QLatin1String("title")).toString();
  }
  EXPECT_EQ(Sorted(titles), Sorted({QStringLiteral("Fred Sings"),
                                    QStringLiteral("Fred Plays")}));
}

// --- Browsing an artist's releases ---

struct BrowseCase {
  std::string name;
  QString artist_query;
  QList<QPair<QByteArray, QString>> filters;
  // Counts releases, while titles and statuses are listed once each. A case with several editions
  // of one title has a count above the number of its titles.
  int count;
  QStringList titles;  // each once
  QStringList statuses;
};

void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class MusicBrainzBrowseTest : public MusicBrainzServerTest,
                              public ::testing::WithParamInterface<BrowseCase> {
};

TEST_P(MusicBrainzBrowseTest, FiltersAndOrdersByDate) {
  const BrowseCase& c = GetParam();
  // The id comes from a search on the same server, so the cases don't need to know how ids are
  // made. The limit of 100 is above the largest count, 29, which lets the test compare the whole
  // result in one page.
  QList<QPair<QByteArray, QString>> pairs{{"artist", ArtistId(c.artist_query)},
                                          {"limit", "100"}};
  // Filters are added as further parameters; an empty list asks for releases of any type and
  // status.
  pairs += c.filters;
  const QJsonObject answer = Json(Target("release", pairs));
  EXPECT_EQ(answer.value(QLatin1String("release-count")).toInt(-1), c.count);
  EXPECT_EQ(answer.value(QLatin1String("release-offset")).toInt(-1), 0);
  const QJsonArray releases = answer.value(QLatin1String("releases")).toArray();
  // The reported total and the number of releases sent must agree, since nothing is left for a
  // second page.
  EXPECT_EQ(releases.size(), c.count);
  EXPECT_EQ(Distinct(Names(releases, "title")), Sorted(c.titles));
  EXPECT_EQ(Distinct(Names(releases, "status")), Sorted(c.statuses));
  ExpectDateOrder(releases);
}

// Both queries are phrases that single out one artist, as ArtistId requires. The single word
// "pink" would also find The Pink Panthers.
const QString kPinkFloyd = QStringLiteral("artist:\"pink floyd\"");
const QString kLunar = QStringLiteral("artist:\"lunar tribute\"");

// The numbers for Lunar Tribute follow from one another. There are 25 editions of The Dark Side of
// the Moon and one release for each of the four other titles, 29 in all. Leaving out the single
// gives 28, leaving out the promotion also gives 28, and doing both gives 27. The promotion is an
// album by type, so the type filter alone keeps it.
INSTANTIATE_TEST_SUITE_P(
    Releases, MusicBrainzBrowseTest,
    ::testing::Values(
        BrowseCase{
            "AllOfPinkFloyd",
            kPinkFloyd,
            {},
            5,
            {kDarkSide, QStringLiteral("The Wall"), QStringLiteral("Animals"),
             QStringLiteral("Meddle"), QStringLiteral("Pulse (bootleg)")},
            {QStringLiteral("Official"), QStringLiteral("Bootleg")}},
        BrowseCase{"OfficialLeavesOutTheBootleg",
                   kPinkFloyd,
                   {{"status", QStringLiteral("official")}},
                   4,
                   {kDarkSide, QStringLiteral("The Wall"),
                    QStringLiteral("Animals"), QStringLiteral("Meddle")},
                   {QStringLiteral("Official")}},
        BrowseCase{"AllOfTheTribute",
                   kLunar,
                   {},
                   29,
                   {kDarkSide, QStringLiteral("Night Shift"),
                    QStringLiteral("Moon Singles"),
                    QStringLiteral("Moon Promo"), QStringLiteral("Extras")},
                   {QStringLiteral("Official"), QStringLiteral("Promotion")}},
        BrowseCase{"AlbumsLeaveOutTheSingle",
                   kLunar,
                   {{"type", QStringLiteral("album")}},
                   28,
                   {kDarkSide, QStringLiteral("Night Shift"),
                    QStringLiteral("Moon Promo"), QStringLiteral("Extras")},
                   {QStringLiteral("Official"), QStringLiteral("Promotion")}},
        BrowseCase{"OfficialLeavesOutThePromotion",
                   kLunar,
                   {{"status", QStringLiteral("official")}},
                   28,
                   {kDarkSide, QStringLiteral("Night Shift"),
                    QStringLiteral("Moon Singles"), QStringLiteral("Extras")},
                   {QStringLiteral("Official")}},
        BrowseCase{"OfficialAlbums",
                   kLunar,
                   {{"status", QStringLiteral("official")},
                    {"type", QStringLiteral("album")}},
                   27,
                   {kDarkSide, QStringLiteral("Night Shift"),
                    QStringLiteral("Extras")},
                   {QStringLiteral("Official")}},
        BrowseCase{"SinglesOnly",
                   kLunar,
                   {{"type", QStringLiteral("single")}},
                   1,
                   {QStringLiteral("Moon Singles")},
                   {QStringLiteral("Official")}}),
    CaseName());

// --- Fields by inc ---

struct IncCase {
  std::string name;
  // Sent as the inc parameter; when empty the parameter is left out. The four flags below say
  // which fields must then be present, and false means the field must be absent.
  QString inc;
  bool media;
  // Looked at for each medium, so it has a meaning only when media is true.
  bool tracks;
  bool release_group;
  bool artist_credit;
};

void PrintTo(const IncCase& c, std::ostream* os) { *os << c.name; }

class MusicBrainzIncTest : public MusicBrainzServerTest,
                           public ::testing::WithParamInterface<IncCase> {};

// Checks one release for both missing and surplus fields. It serves for the releases of a browse
// and for a single lookup, so both kinds of answer are held to the same rule.
void ExpectFields(const QJsonObject& release, const IncCase& c) {
  const std::string title =
      release.value(QLatin1String("title")).toString().toStdString();
  EXPECT_EQ(release.contains(QLatin1String("media")), c.media) << title;
  // If media is absent, the list is empty and nothing is checked here; the line above has already
  // dealt with that case.
  for (const QJsonValue& medium :
       release.value(QLatin1String("media")).toArray()) {
    EXPECT_EQ(medium.toObject().contains(QLatin1String("tracks")), c.tracks)
        << title;
  }
  EXPECT_EQ(release.contains(QLatin1String("release-group")), c.release_group)
      << title;
  EXPECT_EQ(release.contains(QLatin1String("artist-credit")), c.artist_credit)
      << title;
  EXPECT_FALSE(release.value(QLatin1String("id")).toString().isEmpty());
}

TEST_P(MusicBrainzIncTest, BrowseAndLookupShowWhatIncAsksFor) {
  const IncCase& c = GetParam();
  QList<QPair<QByteArray, QString>> pairs{{"artist", ArtistId(kPinkFloyd)},
                                          {"limit", "100"}};
  // Leaves the parameter out altogether instead of sending "inc=" with nothing after it.
  if (!c.inc.isEmpty()) pairs.append({"inc", c.inc});
  const QJsonArray releases =
      Json(Target("release", pairs)).value(QLatin1String("releases")).toArray();
  // The same five releases that the browse case "AllOfPinkFloyd" counts. Being fatal, it keeps the
  // loop from passing on an empty list and guarantees a first release for the lookup.
  ASSERT_EQ(releases.size(), 5);
  for (const QJsonValue& release : releases)
    ExpectFields(release.toObject(), c);

  const QString id =
      releases.at(0).toObject().value(QLatin1String("id")).toString();
  // A lookup names the release in its path, so it takes neither artist nor limit. With no inc the
  // target is just "/ws/2/release/ID?fmt=json".
  QList<QPair<QByteArray, QString>> lookup;
  if (!c.inc.isEmpty()) lookup.append({"inc", c.inc});
  const QJsonObject release = Json(Target("release/" + id.toUtf8(), lookup));
  EXPECT_EQ(release.value(QLatin1String("id")).toString(), id);
  ExpectFields(release, c);
}

// Asking for recordings brings the media as well, since the tracks sit inside them, while asking
// for media alone leaves the tracks out. In "All" the values are joined by "+", which Target
// leaves unescaped.
INSTANTIATE_TEST_SUITE_P(
    Fields, MusicBrainzIncTest,
    ::testing::Values(
        IncCase{"NoInc", {}, false, false, false, false},
        IncCase{"Media", QStringLiteral("media"), true, false, false, false},
        IncCase{"Recordings", QStringLiteral("recordings"), true, true, false,
                false},
        IncCase{"ReleaseGroups", QStringLiteral("release-groups"), false, false,
                true, false},
        IncCase{"ArtistCredits", QStringLiteral("artist-credits"), false, false,
                false, true},
        IncCase{"All",
                QStringLiteral("recordings+release-groups+artist-credits"),
                true, true, true, true}),
    CaseName());

// --- Release groups ---

TEST_F(MusicBrainzServerTest, EditionsShareOneReleaseGroup) {
  const QJsonArray releases =
      Json(Target("release",
                  {{"query", QStringLiteral("release:\"dark side of the "
                                            "moon\" AND artist:\"lunar "
                                            "tribute\"")},
                   {"limit", "100"}}))
          .value(QLatin1String("releases"))
          .toArray();
  // With artist:"lunar tribute" added, the 26 releases of this title lose the one by Pink Floyd.
  ASSERT_EQ(releases.size(), 25);
  QSet<QString> ids;
  QSet<QString> groups;
  for (const QJsonValue& v : releases) {
    const QJsonObject r = v.toObject();
    ids.insert(r.value(QLatin1String("id")).toString());
    groups.insert(r.value(QLatin1String("release-group"))
                      .toObject()
                      .value(QLatin1String("id"))
                      .toString());
  }
  // 25 different release ids but a single group id: the editions are separate releases, not one
  // release listed again and again.
  EXPECT_EQ(ids.size(), 25);
  // Fatal because the next line reads the first element of the set. If some release came without a
  // group, its empty id would make a second entry and fail here; if all did, the check for an
  // empty id catches it.
  ASSERT_EQ(groups.size(), 1);
  EXPECT_FALSE(groups.begin()->isEmpty());

  // Pink Floyd's album of the same title is a group of its own.
  const QJsonArray original =
      Json(Target("release",
                  {{"query", QStringLiteral("release:\"dark side of the "
                                            "moon\" AND artist:floyd")}}))
          .value(QLatin1String("releases"))
          .toArray();
  ASSERT_EQ(original.size(), 1);
  // Shows that groups are not formed by title alone: the artist sets this release apart from the
  // 25 above.
  EXPECT_FALSE(groups.contains(original.at(0)
                                   .toObject()
                                   .value(QLatin1String("release-group"))
                                   .toObject()
                                   .value(QLatin1String("id"))
                                   .toString()));
}

TEST_F(MusicBrainzServerTest, ReissueGroupKeepsTheFirstReleaseDate) {
  const QJsonArray hits =
      Json(Target("release", {{"query", QStringLiteral("release:\"night "
                                                       "shift\"")}}))
          .value(QLatin1String("releases"))
          .toArray();
  ASSERT_EQ(hits.size(), 1);
  const QString id =
      hits.at(0).toObject().value(QLatin1String("id")).toString();
  // The search supplies the id, and the lookup with inc=release-groups then returns the release
  // together with its group.
  const QJsonObject release = Json(Target(
      "release/" + id.toUtf8(), {{"inc", QStringLiteral("release-groups")}}));
  // The two dates must differ: 2006 is the date of this edition, 1983 that of the first release in
  // its group. Copying the release's own date into the group would fail the second check.
  EXPECT_TRUE(
      release.value(QLatin1String("date")).toString().startsWith(u"2006"));
  EXPECT_TRUE(release.value(QLatin1String("release-group"))
                  .toObject()
                  .value(QLatin1String("first-release-date"))
                  .toString()
                  .startsWith(u"1983"));
}

// --- Browsing with recordings, page by page ---

struct PagingCase {
  std::string name;
  int releases;  // 0: the sample's 300-release artist
  // Reaches the server only when the test writes a catalogue. In the cases with releases = 0 it
  // merely states what the sample holds.
  int tracks;    // a release
  int limit;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

// Doesn't use the shared server, because the cases start theirs with different catalogues.
class MusicBrainzPagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(MusicBrainzPagingTest, PagesHoldAtMost500Tracks) {
  const PagingCase& c = GetParam();
  // Declared ahead of the server, so it is destroyed after it and the catalogue file stays in
  // place while the server runs.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList switches;
  int total = 300;
  if (c.releases > 0) {
    total = c.releases;
    const QString path = dir.filePath(QStringLiteral("catalogue.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QJsonObject series{
        {"count", c.releases}, {"title", "Box {n}"}, {"tracks", c.tracks}};
    const QJsonObject artist{{"name", "Three Hundred"}, {"series", series}};
    file.write(
        QJsonDocument(QJsonObject{{"artists", QJsonArray{artist}}}).toJson());
    // Writes out what is still buffered; the server is another process and must find the whole
    // file when it starts.
    file.close();
    switches << QStringLiteral("--mb-catalogue") << path;
  }
  TestServerProcess server(testing::TestServerScript(), switches);
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  Connection probe(server.port());
  const QByteArray found =
      probe
          .Get(Target("artist",
                      {{"query", QStringLiteral("artist:\"three hundred\"")}}))
          .body;
  const QString id = QJsonDocument::fromJson(found)
                         .object()
                         .value(QLatin1String("artists"))
                         .toArray()
                         .at(0)
                         .toObject()
                         .value(QLatin1String("id"))
                         .toString();
  ASSERT_FALSE(id.isEmpty());

  // Kept for the second pass below, which needs to know the first release of the following page.
  std::vector<QJsonArray> pages;
  QSet<QString> ids;
  QJsonArray all;
  int offset = 0;
  // Each page holds a release at least, so `total` pages are enough.
  for (int k = 0; k < total && offset < total; ++k) {
    Connection connection(server.port());
    const Reply reply = connection.Get(
        Target("release", {{"artist", id},
                           {"inc", QStringLiteral("recordings")},
                           {"limit", QString::number(c.limit)},
                           {"offset", QString::number(offset)}}));
    ASSERT_EQ(reply.status, 200);
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    EXPECT_EQ(answer.value(QLatin1String("release-count")).toInt(-1), total);
    EXPECT_EQ(answer.value(QLatin1String("release-offset")).toInt(-1), offset);
    const QJsonArray releases =
        answer.value(QLatin1String("releases")).toArray();
    // An empty page would leave the offset where it is, and the same request would be repeated
    // until k runs out.
    ASSERT_FALSE(releases.isEmpty()) << "offset " << offset;
    EXPECT_LE(releases.size(), c.limit);
    int tracks = 0;
    for (const QJsonValue& r : releases) {
      tracks += TrackCount(r.toObject());
      ids.insert(r.toObject().value(QLatin1String("id")).toString());
      all.append(r);
    }
    // A release bigger than the cap still comes, alone.
    if (releases.size() > 1) {
      // With 30 tracks a release, 16 releases make 480 tracks and a 17th would make 510, so the
      // page ends at 16 although the limit is 100.
      EXPECT_LE(tracks, 500) << "offset " << offset;
    }
    pages.push_back(releases);
    // Moves on by the number of releases received, not by the limit. In the case of 30 tracks a
    // release the offsets are 0, 16 and 32; stepping by 100 would skip the releases that the cap
    // held back.
    offset += int(releases.size());
  }
  // Together with the next check this proves that the pages join up without gaps or repeats: the
  // sizes add up to the total, and as many different ids were seen.
  EXPECT_EQ(offset, total);
  EXPECT_EQ(ids.size(), total);
  // Checked over the joined pages, so the order must also hold from the end of one page to the
  // start of the next.
  ExpectDateOrder(all);
  // A page is cut only where the next release would pass the cap.
  for (size_t k = 0; k + 1 < pages.size(); ++k) {
    // A page with as many releases as the limit was ended by the limit, so the cap has nothing to
    // explain.
    if (pages[k].size() == c.limit) continue;
    int tracks = 0;
    for (const QJsonValue& r : pages[k]) tracks += TrackCount(r.toObject());
    EXPECT_GT(tracks + TrackCount(pages[k + 1].at(0).toObject()), 500)
        << "page " << k;
  }
}

// The cases sit around the cap of 500 tracks. Two releases of 250 make exactly 500 and still share
// a page. Three of 167 make 501, one too many, so pages hold two. A release of 600 is over the cap
// by itself and comes alone. In the sample, 100 releases of 3 tracks make 300, so there the limit
// ends the page and not the cap.
INSTANTIATE_TEST_SUITE_P(
    Recordings, MusicBrainzPagingTest,
    ::testing::Values(PagingCase{"SampleThreeHundred", 0, 3, 100},
                      PagingCase{"SampleThreeHundredBy25", 0, 3, 25},
                      PagingCase{"ThirtyTracksEach", 40, 30, 100},
                      PagingCase{"ExactlyFiveHundredAPage", 12, 250, 100},
                      PagingCase{"OneTrackOverTheCap", 6, 167, 100},
                      PagingCase{"ReleasesOverTheCap", 3, 600, 100}),
    CaseName());

// --- Busy spells ---

struct BusyCase {
  std::string name;
  // How many requests in a row get the busy answer.
  int busy;
  // The number of the first busy request, counting from 1. When left out, the spell is expected to
  // begin with request 1.
  int busy_at;  // 0: the switch left out
  QString status_switch;
  QString retry_after_switch;
  int busy_status;
  QByteArray retry_after;  // empty: no header
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

// Each case starts a server of its own, because the spell depends on how many requests the server
// has had.
class MusicBrainzBusyTest : public ::testing::TestWithParam<BusyCase> {};

TEST_P(MusicBrainzBusyTest, OnlyTheSpellIsBusy) {
  const BusyCase& c = GetParam();
  // Switches that a case leaves empty are not passed at all, so those cases check the server's
  // defaults: status 503 and a Retry-After of 1.
  QStringList switches{QStringLiteral("--mb-busy"), QString::number(c.busy)};
  if (c.busy_at) {
    switches << QStringLiteral("--mb-busy-at") << QString::number(c.busy_at);
  }
  if (!c.status_switch.isEmpty()) {
    switches << QStringLiteral("--mb-busy-status") << c.status_switch;
  }
  if (!c.retry_after_switch.isEmpty()) {
    switches << QStringLiteral("--mb-retry-after") << c.retry_after_switch;
  }
  TestServerProcess server(testing::TestServerScript(), switches);
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  const int first = c.busy_at ? c.busy_at : 1;
  const QByteArray target =
      Target("artist", {{"query", QStringLiteral("artist:bjork")}});
  // Runs from request 1 to two requests past the spell. With busy = 3 and busy_at = 4, requests 1
  // to 3 are answered, 4 to 6 are busy, and 7 and 8 are answered again. The numbers match the
  // server's own only if nothing else asks it first.
  for (int number = 1; number < first + c.busy + 2; ++number) {
    // A new connection each time, so the spell must be counted over the whole server and not for
    // each connection.
    Connection connection(server.port());
    const Reply reply = connection.Get(target);
    const bool busy = first <= number && number < first + c.busy;
    if (busy) {
      EXPECT_EQ(reply.status, c.busy_status) << "request " << number;
      EXPECT_EQ(reply.headers.value("retry-after"), c.retry_after)
          << "request " << number;
      // The comparison above can't tell a missing header from an empty one, since both read as an
      // empty value; this check can.
      EXPECT_EQ(reply.headers.contains("retry-after"), !c.retry_after.isEmpty())
          << "request " << number;
      EXPECT_TRUE(QJsonDocument::fromJson(reply.body)
                      .object()
                      .contains(QLatin1String("error")));
    } else {
      EXPECT_EQ(reply.status, 200) << "request " << number;
      EXPECT_FALSE(reply.headers.contains("retry-after"));
      // A request outside the spell must bring the real result, not merely status 200: the search
      // for Björk has one hit.
      EXPECT_EQ(QJsonDocument::fromJson(reply.body)
                    .object()
                    .value(QLatin1String("count"))
                    .toInt(),
                1)
          << "request " << number;
    }
  }
}

// The spells lie at the start, in the middle and over a single request. The value "none" for the
// switch stands for an answer without the header, which is why that case expects an empty
// retry_after.
INSTANTIATE_TEST_SUITE_P(
    Spells, MusicBrainzBusyTest,
    ::testing::Values(
        BusyCase{"FirstRequests", 2, 0, {}, {}, 503, "1"},
        BusyCase{"InTheMiddle", 3, 4, {}, {}, 503, "1"},
        BusyCase{"OneRequestLongRetryAfter",
                 1,
                 2,
                 {},
                 QStringLiteral("7"),
                 503,
                 "7"},
        BusyCase{
            "WithoutRetryAfter", 2, 3, {}, QStringLiteral("none"), 503, {}},
        BusyCase{"TooManyRequests", 2, 2, QStringLiteral("429"),
                 QStringLiteral("2"), 429, "2"}),
    CaseName());

// --- Compression and connections ---

struct EncodingCase {
  std::string name;
  QByteArray accept_encoding;  // empty: no header
  // Whether the answer must come compressed; if false, its body must equal the plain one byte for
  // byte.
  bool gzip;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class MusicBrainzEncodingTest
    : public MusicBrainzServerTest,
      public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(MusicBrainzEncodingTest, CompressesWhenAsked) {
  const EncodingCase& c = GetParam();
  const QByteArray target =
      Target("release", {{"artist", ArtistId(kPinkFloyd)},
                         {"inc", QStringLiteral("recordings+release-groups")}});
  // The same target asked without Accept-Encoding is the yardstick: it must come uncompressed, and
  // the second answer is compared with it.
  Connection plain_connection(shared_->port());
  const Reply plain = plain_connection.Get(target);
  ASSERT_EQ(plain.status, 200);
  ASSERT_FALSE(plain.headers.contains("content-encoding"));

  Connection connection(shared_->port());
  // The header line carries its own "\r\n", as Get requires. For the case without a header an
  // empty array is passed, which makes the request the same as the plain one.
  const Reply reply = connection.Get(
      target, c.accept_encoding.isEmpty()
                  ? QByteArray()
                  : "Accept-Encoding: " + c.accept_encoding + "\r\n");
  ASSERT_EQ(reply.status, 200);
  if (c.gzip) {
    EXPECT_EQ(reply.headers.value("content-encoding"), "gzip");
    // A gzip stream begins with these two bytes, so this catches a body sent uncompressed under a
    // gzip header.
    EXPECT_TRUE(reply.body.startsWith("\x1f\x8b"));
    EXPECT_EQ(Gunzip(reply.body), plain.body);
  } else {
    EXPECT_FALSE(reply.headers.contains("content-encoding"));
    EXPECT_EQ(reply.body, plain.body);
  }
  // Equal bodies could both be wrong, so the content is checked as well: five releases, as in the
  // browse tests.
  EXPECT_EQ(QJsonDocument::fromJson(c.gzip ? Gunzip(reply.body) : reply.body)
                .object()
                .value(QLatin1String("release-count"))
                .toInt(),
            5);
}

// "gzip" must be recognised as one entry of a list and with a weight after it, not just when it is
// the whole value.
INSTANTIATE_TEST_SUITE_P(
    AcceptEncoding, MusicBrainzEncodingTest,
    ::testing::Values(
        EncodingCase{"None", {}, false}, EncodingCase{"Gzip", "gzip", true},
        EncodingCase{"GzipAmongOthers", "deflate, gzip, br", true},
        EncodingCase{"GzipWithWeight", "br;q=1.0, gzip;q=0.8", true},
        EncodingCase{"IdentityOnly", "identity", false}),
    CaseName());

TEST(MusicBrainzConnectionTest, TwoRequestsOnOneConnection) {
  // Has its own server, so that the list of recorded requests holds the two made here and none
  // from other tests.
  TestServerProcess server(testing::TestServerScript(), {});
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  Connection connection(server.port());
  // The first answer is asked for compressed on purpose. Its Content-Length must be that of the
  // compressed bytes; any other length would make Get cut the body in the wrong place and misread
  // the second answer.
  const Reply first = connection.Get(
      Target("artist", {{"query", QStringLiteral("artist:bjork")}}),
      "Accept-Encoding: gzip\r\n");
  ASSERT_EQ(first.status, 200);
  // HTTP/1.1 keeps a connection open unless told otherwise, so a missing header is as good as
  // "keep-alive"; only "close" is wrong.
  EXPECT_NE(first.headers.value("connection").toLower(), "close");
  const Reply second = connection.Get(
      Target("artist", {{"query", QStringLiteral("artist:fred")}}));
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(QJsonDocument::fromJson(Gunzip(first.body))
                .object()
                .value(QLatin1String("count"))
                .toInt(),
            1);
  EXPECT_EQ(QJsonDocument::fromJson(second.body)
                .object()
                .value(QLatin1String("count"))
                .toInt(),
            2);
  const QList<albumhound::testing::RecordedRequest> requests =
      server.Requests();
  // Fatal, because the next line indexes both entries.
  ASSERT_EQ(requests.size(), 2);
  // Two good answers don't yet prove that the connection was shared from the server's point of
  // view, so its own record of the connection behind each request is compared.
  EXPECT_EQ(requests[0].connection, requests[1].connection);
}

}  // namespace
}  // namespace albumhound

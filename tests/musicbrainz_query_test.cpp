/*
 * Checks how typed words and a configured server address become request URLs, and which of those
 * URLs may be planned as a fetch. Words are escaped and joined into a Lucene query, which the
 * search URLs then carry percent-encoded beside their fixed keys. Input that does not qualify
 * yields an empty URL, or no request at all, so callers have one plain value to test. Most rules
 * are tables of cases run through one parameterised test; the rest are single tests of whole URLs,
 * the user agent and the proxy route.
 */
#include "search/musicbrainz_query.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "search/json_request.h"
#include "settings/settings.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

struct EscapeCase {
  std::string name;
  QString text;
  QString escaped;
};

class EscapeLuceneTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeLuceneTest, EscapesEverySpecialCharacter) {
  EXPECT_EQ(EscapeLucene(GetParam().text), GetParam().escaped);
}

// Escaping works on single characters, so && becomes \&\& with one backslash for each sign. Only
// the characters special to Lucene get one: the ö in Björk passes unchanged while the colon after
// it is escaped. A backslash in the input is itself doubled, so one at the end cannot swallow
// whatever the query puts after it.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeLuceneTest,
    ::testing::Values(
        EscapeCase{"Plain", u"pink floyd"_s, u"pink floyd"_s},
        EscapeCase{"AllSpecials", uR"(+-&&||!(){}[]^"~*?:\/)"_s,
                   uR"(\+\-\&\&\|\|\!\(\)\{\}\[\]\^\"\~\*\?\:\\\/)"_s},
        EscapeCase{"Acdc", u"AC/DC"_s, uR"(AC\/DC)"_s},
        EscapeCase{"QuoteInside", u"say \"hi\""_s, uR"(say \"hi\")"_s},
        EscapeCase{"BackslashAtEnd", u"a\\"_s, uR"(a\\)"_s},
        EscapeCase{"NonAscii", u"Björk: Homogenic"_s,
                   uR"(Björk\: Homogenic)"_s},
        EscapeCase{"Empty", QString(), QString()}),
    testing::CaseName());

// Was a phrase query, which needs the words adjacent and in order.
struct WordsCase {
  std::string name;
  // With several fields the whole word group is repeated for each and the groups are joined by OR,
  // so all words have to match within the same field.
  QStringList fields;
  QString words;
  QString query;
};

class WordsQueryTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(WordsQueryTest, EveryWordInAnyOrderInOneField) {
  EXPECT_EQ(WordsQuery(GetParam().fields, GetParam().words), GetParam().query);
}

// Text is split at blanks first and each word is then escaped, so leading, trailing and doubled
// blanks add no empty terms. Lucene knows its operators only in capitals, hence OR and NOT come
// out as "or" and "not", while AC/DC keeps its case. The && typed as a word turns into the escaped
// term \&\&, between ANDs that the query builder itself puts in.
INSTANTIATE_TEST_SUITE_P(
    Table, WordsQueryTest,
    ::testing::Values(
        WordsCase{"TitleWordsNotAPhrase",
                  {u"release"_s},
                  u"dark side moon"_s,
                  u"release:(dark AND side AND moon)"_s},
        WordsCase{"ArtistNameAliasAndSortName",
                  {u"artist"_s, u"alias"_s, u"sortname"_s},
                  u"guns n' roses"_s,
                  u"artist:(guns AND n' AND roses) OR alias:(guns AND n' AND "
                  u"roses) OR sortname:(guns AND n' AND roses)"_s},
        WordsCase{"SpecialCharactersEscaped",
                  {u"artist"_s},
                  u"AC/DC && (live) -x"_s,
                  uR"(artist:(AC\/DC AND \&\& AND \(live\) AND \-x))"_s},
        // A quote typed by the user cannot open a phrase, nor a word
        // become an operator.
        WordsCase{"QuotesAndOperatorsAreWords",
                  {u"release"_s},
                  u" a\" OR b NOT "_s,
                  uR"(release:(a\" AND or AND b AND not))"_s},
        WordsCase{"BlanksBetweenWords",
                  {u"release"_s},
                  u"  abbey   road "_s,
                  u"release:(abbey AND road)"_s}),
    testing::CaseName());

struct BaseCase {
  std::string name;
  QByteArray setting;
  QByteArray base;  // empty: refused
};

class CheckedServiceBaseTest : public ::testing::TestWithParam<BaseCase> {};

// The result is the address to build on, not merely a yes or no: it can differ from the setting,
// and an empty one means that the setting was refused.
TEST_P(CheckedServiceBaseTest, KeepsOnlyWebServerUrls) {
  EXPECT_EQ(CheckedServiceBase(GetParam().setting), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckedServiceBaseTest,
    ::testing::Values(
        BaseCase{"Default", "https://musicbrainz.org",
                 "https://musicbrainz.org"},
        BaseCase{"TrailingSlashes", "https://musicbrainz.org//",
                 "https://musicbrainz.org"},
        BaseCase{"LoopbackWithPort", "http://127.0.0.1:8080",
                 "http://127.0.0.1:8080"},
        BaseCase{"MirrorPath", "http://mirror.lan/mb/", "http://mirror.lan/mb"},
        BaseCase{"Blanks", "  https://musicbrainz.org ",
                 "https://musicbrainz.org"},
        BaseCase{"Ftp", "ftp://musicbrainz.org", ""},
        BaseCase{"File", "file:///etc/passwd", ""},
        BaseCase{"NoScheme", "musicbrainz.org", ""},
        BaseCase{"UserInfo", "https://user:pw@musicbrainz.org", ""},
        BaseCase{"Query", "https://musicbrainz.org/?a=b", ""},
        BaseCase{"Fragment", "https://musicbrainz.org/#x", ""},
        BaseCase{"Empty", "", ""}),
    testing::CaseName());

// Hex digits count in either case, but length and hyphens are fixed: 35 characters fail, and so
// does an x in place of the first hyphen. The id is put into URLs unescaped, so a character such
// as / or ? in it would change the request.
TEST(MusicBrainzIdTest, OnlyTheUuidForm) {
  EXPECT_TRUE(IsMusicBrainzId(u"83d91898-7763-47d7-b03b-b92132375c47"_s));
  EXPECT_TRUE(IsMusicBrainzId(u"83D91898-7763-47D7-B03B-B92132375C47"_s));
  EXPECT_FALSE(IsMusicBrainzId(u"83d91898-7763-47d7-b03b-b92132375c4"_s));
  EXPECT_FALSE(IsMusicBrainzId(u"83d91898x7763-47d7-b03b-b92132375c47"_s));
  EXPECT_FALSE(IsMusicBrainzId(u"../../../../etc/passwd-0000-000000000000"_s));
  EXPECT_FALSE(IsMusicBrainzId(u"83d91898-7763-47d7-b03b-b92132375c4?"_s));
  EXPECT_FALSE(IsMusicBrainzId(QString()));
}

// The bytes are already percent-encoded, so they are parsed as such; an encoded & inside a value
// then stays part of that value instead of splitting it in two.
QUrlQuery QueryOf(const QByteArray& url) {
  return QUrlQuery(QUrl::fromEncoded(url));
}

TEST(MusicBrainzUrlTest, ArtistSearch) {
  const QByteArray url =
      ArtistSearchUrl("https://musicbrainz.org", u"AC/DC & co"_s, 25);
  EXPECT_TRUE(url.startsWith("https://musicbrainz.org/ws/2/artist?query="));
  const QUrlQuery query = QueryOf(url);
  // Full decoding is asked for because the default form may leave some characters percent-encoded,
  // and the comparison is with the plain Lucene text.
  EXPECT_EQ(query.queryItemValue(u"query"_s, QUrl::FullyDecoded),
            uR"(artist:(AC\/DC AND \& AND co) OR alias:(AC\/DC AND \& AND co))"
            uR"( OR sortname:(AC\/DC AND \& AND co))"_s);
  EXPECT_EQ(query.queryItemValue(u"limit"_s), u"25"_s);
  EXPECT_EQ(query.queryItemValue(u"fmt"_s), u"json"_s);
  // Nothing typed can add a key of its own.
  EXPECT_FALSE(url.contains("& co"));
  // Exactly query, limit and fmt: the & in the typed text has not started a fourth key.
  EXPECT_EQ(query.queryItems().size(), 3);
}

TEST(MusicBrainzUrlTest, ReleaseSearchAndLookup) {
  const QByteArray search =
      ReleaseSearchUrl("http://127.0.0.1:9", u"dark side"_s, 100);
  EXPECT_TRUE(search.startsWith("http://127.0.0.1:9/ws/2/release?query="));
  EXPECT_EQ(QueryOf(search).queryItemValue(u"query"_s, QUrl::FullyDecoded),
            u"release:(dark AND side)"_s);
  EXPECT_EQ(QueryOf(search).queryItemValue(u"fmt"_s), u"json"_s);
  EXPECT_EQ(ReleaseLookupUrl("https://musicbrainz.org",
                             u"b84ee12a-09ef-421b-82de-0441a926375b"_s),
            "https://musicbrainz.org/ws/2/release/"
            "b84ee12a-09ef-421b-82de-0441a926375b"
            "?inc=recordings+artist-credits+release-groups+media+genres"
            "&fmt=json");
  // An id that is not in UUID form gives no URL, so "../x" cannot move the request to another path
  // on the server.
  EXPECT_TRUE(ReleaseLookupUrl("https://musicbrainz.org", u"../x"_s).isEmpty());
}

TEST(MusicBrainzUrlTest, ArtistReleasesPageByOffset) {
  const QString id = u"83d91898-7763-47d7-b03b-b92132375c47"_s;
  // The last argument counts releases, not pages. With the fixed limit of 100, offset 200 asks for
  // what follows the first two full pages.
  EXPECT_EQ(ArtistReleasesUrl("https://musicbrainz.org", id, 200),
            "https://musicbrainz.org/ws/2/release?artist="
            "83d91898-7763-47d7-b03b-b92132375c47"
            "&inc=recordings+release-groups+media+artist-credits+genres"
            "&type=album"
            "&limit=100&offset=200&fmt=json");
  EXPECT_TRUE(
      ArtistReleasesUrl("https://musicbrainz.org", u"x&y=1"_s, 0).isEmpty());
  // An empty base is what CheckedServiceBase returns for a refused setting; the builders pass it
  // on as an empty URL instead of producing a relative one.
  EXPECT_TRUE(ArtistReleasesUrl(QByteArray(), id, 0).isEmpty());
  EXPECT_TRUE(ArtistSearchUrl(QByteArray(), u"a"_s, 1).isEmpty());
}

TEST(ServiceUserAgentTest, NamesVersionAndContact) {
  // The contact is optional, and one made of blanks counts as none, so no empty parentheses
  // appear. In the line break case below, CR and LF each turn into a space, which is why two
  // spaces stand after the "a".
  EXPECT_EQ(ServiceUserAgent("0.87", "me@example.org"),
            "Albumhound/0.87 ( me@example.org )");
  EXPECT_EQ(ServiceUserAgent("0.87", ""), "Albumhound/0.87");
  EXPECT_EQ(ServiceUserAgent("0.87", "  "), "Albumhound/0.87");
  // A contact cannot end the header line and start another.
  EXPECT_EQ(ServiceUserAgent("0.87", "a\r\nX-Evil: 1"),
            "Albumhound/0.87 ( a  X-Evil: 1 )");
  EXPECT_TRUE(ServiceUserAgent().startsWith("Albumhound/"));
}

struct PlanCase {
  std::string name;
  QByteArray url;
  bool planned;
  QByteArray host;
};

class PlanJsonRequestTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanJsonRequestTest, TakesOnlyWebServiceUrls) {
  Settings settings;
  const std::optional<FetchRequest> request =
      PlanJsonRequest(settings, GetParam().url);
  // An assertion, so that a wrong outcome ends the test here; past the next line the optional is
  // known to hold a request.
  ASSERT_EQ(request.has_value(), GetParam().planned);
  if (!request) return;
  EXPECT_EQ(request->host, GetParam().host);
  EXPECT_EQ(request->url, GetParam().url);
}

// The URL has to arrive fully encoded: a raw blank or line break is refused, not repaired.
// Accepted URLs are expected back byte for byte in the request.
INSTANTIATE_TEST_SUITE_P(
    Table, PlanJsonRequestTest,
    ::testing::Values(
        PlanCase{"Https",
                 "https://musicbrainz.org/ws/2/artist?query=a&fmt=json", true,
                 "musicbrainz.org"},
        PlanCase{"HttpPort", "http://127.0.0.1:4000/ws/2/release/x", true,
                 "127.0.0.1"},
        PlanCase{"Ftp", "ftp://musicbrainz.org/ws/2/", false, ""},
        PlanCase{"UserInfo", "https://u:p@musicbrainz.org/ws/2/", false, ""},
        PlanCase{"Blank", "https://musicbrainz.org/ws/2/a b", false, ""},
        PlanCase{"LineBreak", "https://musicbrainz.org/\r\nHost: x", false, ""},
        PlanCase{"Empty", "", false, ""}),
    testing::CaseName());

TEST(PlanJsonRequestTest, ProxyAsForPages) {
  Settings settings;
  settings.DefaultConnect = false;
  settings.Proxi = "proxy.lan:3128";
  settings.Bypass = "*.lan";
  // Dereferences the plan unchecked, so it may only be given URLs that PlanJsonRequest accepts.
  auto via = [&](const QByteArray& url) {
    return PlanJsonRequest(settings, url)->route.kind;
  };
  EXPECT_EQ(via("https://musicbrainz.org/ws/2/"), ProxyRoute::Kind::kProxy);
  // The host matches the bypass pattern *.lan, so the proxy set above is skipped for it.
  EXPECT_EQ(via("http://mirror.lan/ws/2/"), ProxyRoute::Kind::kDirect);
  // This setting outranks the others: the proxy address and bypass list are still filled in, yet
  // the route is the preconfigured one.
  settings.DefaultConnect = true;
  EXPECT_EQ(via("https://musicbrainz.org/ws/2/"),
            ProxyRoute::Kind::kPreconfigured);
}

}  // namespace
}  // namespace albumhound

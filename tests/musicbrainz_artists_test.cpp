/*
 * Checks how the answer to an artist search becomes a list of named nodes. ReadArtistSearch parses
 * the JSON, TakeArtists keeps the hits that fit the typed words, one for each id and up to a
 * limit, and ArtistNodeName then names each artist with a view to the others taken. The table runs
 * all its searches over one answer, in which the first and third hit share an id and two different
 * artists share the name Fred.
 */
#include "search/musicbrainz_artists.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "search/musicbrainz_json.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

// An artist search answer as the service gives it for "fred".
const char kFredAnswer[] = R"({"created":"2026-01-01T00:00:00.000Z",
  "count":5,"offset":0,"artists":[
  {"id":"0f2d1a3c-1b0e-4a44-9a5e-1f6c0c7d3a01","type":"Group","score":100,
   "name":"Fred","sort-name":"Fred","country":"US",
   "disambiguation":"US barbershop quartet"},
  {"id":"5b3e9a2f-7c1d-4e8b-9f0a-2d4c6e8a0b02","type":"Person","score":100,
   "name":"Fred","sort-name":"Fred","disambiguation":"Irish indie band"},
  {"id":"0f2d1a3c-1b0e-4a44-9a5e-1f6c0c7d3a01","type":"Group","score":90,
   "name":"Fred","sort-name":"Fred","disambiguation":"US barbershop quartet"},
  {"id":"9c8b7a6d-5e4f-4a3b-8c2d-1e0f9a8b7c03","type":"Person","score":96,
   "name":"Fred again..","sort-name":"again.., Fred","disambiguation":"",
   "aliases":[{"name":"Fred Gibson","sort-name":"Gibson, Fred"}]},
  {"id":"3d2c1b0a-9f8e-4d7c-b6a5-4f3e2d1c0b04","type":"Person","score":64,
   "name":"Frederick Delius","sort-name":"Delius, Frederick"},
  {"id":"7e6d5c4b-3a29-4180-9f8e-7d6c5b4a3905","type":"Person","score":55,
   "name":"Freddie Mercury","sort-name":"Mercury, Freddie"}]})";

// An answer that cannot be read gives an empty list.
std::vector<MusicBrainzArtist> Hits(const char* answer) {
  std::optional<std::vector<MusicBrainzArtist>> hits = ReadArtistSearch(answer);
  return hits ? *hits : std::vector<MusicBrainzArtist>();
}

struct TakeCase {
  std::string name;
  QString typed;
  int most;
  QStringList shown;  // the node names of the artists taken, in order
};

class TakeArtistsTest : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeArtistsTest, OneNodePerArtistId) {
  const TakeCase& c = GetParam();
  const std::vector<MusicBrainzArtist> taken = TakeArtists(
      Hits(kFredAnswer), c.typed.split(u' ', Qt::SkipEmptyParts), c.most);
  QStringList shown;
  for (const MusicBrainzArtist& artist : taken) {
    // The name depends on the whole list, so naming can start only when the taking is finished.
    shown.append(ArtistNodeName(artist, taken));
  }
  EXPECT_EQ(shown, c.shown);
}

// For "fred" the repeated id drops out and five of the six hits remain, in the order of the
// answer. A typed word may match just the beginning of a longer one, as in Frederick, and word
// order is free, but every word must be found: "mercury freddy" fails on "freddy" although Mercury
// is there.
INSTANTIATE_TEST_SUITE_P(
    Table, TakeArtistsTest,
    ::testing::Values(
        TakeCase{
            "SameNameArtistsToldApart",
            u"fred"_s,
            5,
            {u"Fred (US barbershop quartet)"_s, u"Fred (Irish indie band)"_s,
             u"Fred again.."_s, u"Frederick Delius"_s, u"Freddie Mercury"_s}},
        TakeCase{
            "AtMostTheFirstOnes",
            u"fred"_s,
            2,
            {u"Fred (US barbershop quartet)"_s, u"Fred (Irish indie band)"_s}},
        TakeCase{
            "NameAloneWhenNoOtherHasIt", u"again"_s, 5, {u"Fred again.."_s}},
        TakeCase{"FoundByAliasOrSortName", u"gibson"_s, 5, {u"Fred again.."_s}},
        TakeCase{"ServicesLooseHitsDropped",
                 u"delius frederick"_s,
                 5,
                 {u"Frederick Delius"_s}},
        TakeCase{"NoneWhenNoWordPasses", u"mercury freddy"_s, 5, {}}),
    testing::CaseName());

TEST(ArtistNodeNameTest, NoDisambiguationKeepsTheName) {
  // The names differ only in case and still count as the same, so b gets its disambiguation. The
  // first has none to show and keeps its bare name, without empty brackets.
  MusicBrainzArtist a{u"1"_s, u"Fred"_s, u"Fred"_s, QString(), {}, 10};
  MusicBrainzArtist b{u"2"_s, u"FRED"_s, u"Fred"_s, u"UK DJ"_s, {}, 10};
  const std::vector<MusicBrainzArtist> taken{a, b};
  EXPECT_EQ(ArtistNodeName(a, taken), u"Fred"_s);
  EXPECT_EQ(ArtistNodeName(b, taken), u"FRED (UK DJ)"_s);
}

}  // namespace
}  // namespace albumhound

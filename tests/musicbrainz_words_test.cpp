/*
 * Checks which found names a typed search accepts. Each table row has its typed text split into
 * words and passed with the list of names to PassesMusicBrainzWordTest, which has to find the
 * words, in whatever order, within one and the same name. Case, accents and typographic
 * punctuation make no difference to the match. FoldMusicBrainzText is then checked on its own by
 * folding two spellings and comparing the results.
 */
#include "search/musicbrainz_words.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

struct WordCase {
  std::string name;
  QString typed;      // the search words as typed
  QStringList names;  // name, sort name and aliases of what the service found
  bool passes;
};

class MusicBrainzWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(MusicBrainzWordTest, MatchesAsTheServiceDoes) {
  const WordCase& c = GetParam();
  // Skipping empty parts keeps leading or doubled blanks from turning into empty words.
  EXPECT_EQ(PassesMusicBrainzWordTest(c.typed.split(u' ', Qt::SkipEmptyParts),
                                      c.names),
            c.passes);
}

// Words may not be gathered from several names: "pink martini floyd" fails because "Pink Floyd"
// lacks "martini" and "Pink Martini" lacks "floyd", though the two together hold all three.
INSTANTIATE_TEST_SUITE_P(
    Table, MusicBrainzWordTest,
    ::testing::Values(
        WordCase{"AccentsIgnored", u"bjork"_s, {u"Björk"_s, u"Björk"_s}, true},
        WordCase{
            "AccentTypedPlainName", u"Motörhead"_s, {u"Motorhead"_s}, true},
        WordCase{
            "DecomposedAccents", u"sigur ros"_s, {u"Sigur Ro\u0301s"_s}, true},
        WordCase{"TypographicApostrophe",
                 u"mumford's"_s,
                 {u"Mumford & Sons"_s, u"Mumford’s"_s},
                 true},
        WordCase{"TypographicHyphen",
                 u"fifteen fifty-three"_s,
                 {u"Fifteen Fifty‐Three"_s},
                 true},
        WordCase{"TypedTypographicPlainName",
                 u"Mumford’s"_s,
                 {u"Mumford's Return"_s},
                 true},
        WordCase{"Ellipsis",
                 u"...and trail"_s,
                 {u"…And You Will Know Us by the Trail of Dead"_s},
                 true},
        WordCase{"EnDashAndLeftQuote", u"'74-'75"_s, {u"‘74–‘75"_s}, true},
        WordCase{"CaseOfOtherScripts", u"ддт"_s, {u"ДДТ"_s}, true},
        WordCase{"FoundBySortName",
                 u"sakamoto ryuichi"_s,
                 {u"坂本龍一"_s, u"Sakamoto, Ryuichi"_s},
                 true},
        WordCase{"WordsInAnyOrder", u"floyd pink"_s, {u"Pink Floyd"_s}, true},
        WordCase{"FoundByAlias",
                 u"prince symbol"_s,
                 {u"Prince"_s, u"Prince"_s, u"The Love Symbol"_s,
                  u"Prince Symbol"_s},
                 true},
        WordCase{"WordsAcrossTwoNamesDoNotPass",
                 u"pink martini floyd"_s,
                 {u"Pink Floyd"_s, u"Pink Martini"_s},
                 false},
        WordCase{"MissingWord", u"bjork homogenic"_s, {u"Björk"_s}, false},
        WordCase{"OtherLetterIsNoAccent", u"bjork"_s, {u"Bjørk"_s}, false},
        WordCase{"NoNames", u"x"_s, {}, false}),
    testing::CaseName());

TEST(FoldMusicBrainzTextTest, SameFoldForWhatTheServiceTakesAlike) {
  EXPECT_EQ(FoldMusicBrainzText(u"Björk"_s), FoldMusicBrainzText(u"BJORK"_s));
  EXPECT_EQ(FoldMusicBrainzText(u"Mumford’s"_s),
            FoldMusicBrainzText(u"mumford's"_s));
  // One ellipsis character folds like three full stops, so a folded text can differ in length from
  // its source.
  EXPECT_EQ(FoldMusicBrainzText(u"Fifteen Fifty‐Three – Live — …"_s),
            FoldMusicBrainzText(u"fifteen fifty-three - live - ..."_s));
  EXPECT_EQ(FoldMusicBrainzText(u"‑‒‘"_s), FoldMusicBrainzText(u"--'"_s));
  // The stroke of "ø" is part of the letter, which Unicode does not decompose into "o" and a mark,
  // so dropping accents must leave it distinct.
  EXPECT_NE(FoldMusicBrainzText(u"Bjørk"_s), FoldMusicBrainzText(u"Bjork"_s));
  EXPECT_EQ(FoldMusicBrainzText(QString()), QString());
}

}  // namespace
}  // namespace albumhound

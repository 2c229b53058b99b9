/*
 * Checks how a search text becomes words, how a track time becomes seconds, and how failed or
 * duplicate albums leave the result tree. The first two are tables of input and expected value.
 * The tree tests share a fixture: a fake window holds the tree and the search text, and a run
 * holds the KeepParsing flag. Each tree test builds artists, albums and tracks as three levels,
 * calls a filter, then reads back what is left. Removing an album can take its artist along, so
 * after a filter call the tests go by the tree and use a node pointer just for nodes expected to
 * survive.
 */
#include "search/result_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "support/case_name.h"
#include "support/catalogue_trees.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::AddNamed;
using testing::FakeSearchWindow;

struct WordsCase {
  const char* name;
  QString text;
  QStringList words;
};

// GoogleTest finds this overload by the argument's type, so a failing case is reported by its name
// instead of a dump of its fields.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class SplitSearchWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(SplitSearchWordsTest, SplitsAtBlanks) {
  EXPECT_EQ(SplitSearchWords(GetParam().text), GetParam().words);
}

// The expected words are in capitals because splitting also raises the case. Just the blank
// separates, so a tab stays inside its word. A leading blank gives no words at all, even with text
// behind it, and LeadingBlankDisablesTest relies on that.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSearchWordsTest,
    ::testing::Values(
        WordsCase{"Two",
                  QStringLiteral("pink floyd"),
                  {QStringLiteral("PINK"), QStringLiteral("FLOYD")}},
        WordsCase{"RunOfBlanks",
                  QStringLiteral("pink    floyd"),
                  {QStringLiteral("PINK"), QStringLiteral("FLOYD")}},
        WordsCase{
            "TrailingBlank", QStringLiteral("love "), {QStringLiteral("LOVE")}},
        WordsCase{"LeadingBlankGivesNone", QStringLiteral(" love"), {}},
        WordsCase{"Empty", QString(), {}},
        WordsCase{"TabStaysInWord",
                  QStringLiteral("a\tb c"),
                  {QStringLiteral("A\tB"), QStringLiteral("C")}},
        WordsCase{
            "NonAscii", QStringLiteral("björk"), {QStringLiteral("BJÖRK")}}),
    testing::CaseName());

struct TimeCase {
  const char* name;
  QByteArray text;
  int seconds;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class TimeToSecondsTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeToSecondsTest, Converts) {
  EXPECT_EQ(TimeToSeconds(GetParam().text), GetParam().seconds);
}

// "4:05" is 4*60+5 = 245, "1:02:03" is 3600+120+3 = 3723, and a lone "7" counts as minutes, 420. A
// part that begins with a blank reads as 0, so "4: 05" stays at 240. Too large a value stops at
// the highest 32-bit int, 2147483647, instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeToSecondsTest,
    ::testing::Values(TimeCase{"MinutesSeconds", "4:05", 245},
                      TimeCase{"HoursMinutesSeconds", "1:02:03", 3723},
                      TimeCase{"BareNumberIsMinutes", "7", 420},
                      TimeCase{"Empty", "", 0},
                      TimeCase{"BlankPartIsZero", "4: 05", 240},
                      TimeCase{"JunkAfterDigits", "4:05 min", 245},
                      TimeCase{"ThreeColonsIgnoreRest", "1:2:3:4", 3723},
                      TimeCase{"HugeDoesNotOverflow", "99999999999:0",
                               2147483647}),
    testing::CaseName());

class FilterTest : public ::testing::Test {
 protected:
  // The flag starts true, so a false seen later must have been set by the filter under test.
  FilterTest() { run_.KeepParsing = true; }

  // A null parent makes a top-level node, which is how the tests add an artist.
  CatalogueNode* Add(CatalogueNode* parent, const QString& name,
                     const QString& time = QString()) {
    return AddNamed(window_.tree, parent, name, {}, time);
  }
  // Adds one track per time, in the given order. All tracks share the title "t", so albums built
  // here differ in their own titles, track counts and times alone.
  CatalogueNode* AddAlbum(CatalogueNode* artist, const QString& title,
                          const QStringList& times) {
    CatalogueNode* album = Add(artist, title);
    for (const QString& time : times) Add(album, QStringLiteral("t"), time);
    return album;
  }
  // Walks the albums in tree order, so the comparisons check their order as well as which ones are
  // left.
  QStringList AlbumNames(CatalogueNode* artist) {
    QStringList names;
    for (CatalogueNode* a = window_.tree.FirstChild(artist); a;
         a = window_.tree.NextSibling(a)) {
      names << window_.tree.GetCell(a, kName);
    }
    return names;
  }

  FakeSearchWindow window_;
  SearchRun run_;
};

TEST_F(FilterTest, WordTestOnAlbum) {
  CatalogueNode* artist = Add(nullptr, QStringLiteral("Artist"));
  CatalogueNode* good = AddAlbum(artist, QStringLiteral("xLOVEly Day"), {});
  CatalogueNode* bad = AddAlbum(artist, QStringLiteral("Hate"), {});
  // Two blanks still give just LOVE and DAY. "xLOVEly Day" holds both, the first in the middle of
  // a word and the second in another case, so it passes; "Hate" holds neither.
  window_.search_text = QStringLiteral("love  day");
  // The passing album goes first, while the flag is still true from the constructor; after the
  // failing one it could no longer show that a pass leaves it alone.
  ApplyWordTest(window_, run_, good);
  EXPECT_TRUE(run_.KeepParsing);
  ApplyWordTest(window_, run_, bad);
  EXPECT_FALSE(run_.KeepParsing);
  EXPECT_EQ(AlbumNames(artist), QStringList{QStringLiteral("xLOVEly Day")});
}

TEST_F(FilterTest, FailedOnlyAlbumTakesItsArtist) {
  CatalogueNode* artist = Add(nullptr, QStringLiteral("Artist"));
  CatalogueNode* untitled = AddAlbum(artist, QString(), {});
  window_.search_text = QStringLiteral("x");
  ApplyWordTest(window_, run_, untitled);
  // An empty title cannot hold "X". Its album was the artist's last, so the artist goes too and no
  // node is left.
  EXPECT_EQ(window_.tree.NodeCount(), 0);
}

TEST_F(FilterTest, LeadingBlankDisablesTest) {
  CatalogueNode* artist = Add(nullptr, QStringLiteral("Artist"));
  CatalogueNode* album = AddAlbum(artist, QString(), {});
  window_.search_text = QStringLiteral(" nothing matches");
  ApplyWordTest(window_, run_, album);
  EXPECT_TRUE(run_.KeepParsing);
  // Both the artist and the untitled album remain: the leading blank leaves no words, so there is
  // nothing the album could fail.
  EXPECT_EQ(window_.tree.NodeCount(), 2);
}

TEST_F(FilterTest, FailedArtistGoesWithItsAlbumsAndEmptyArtistsToo) {
  CatalogueNode* empty = Add(nullptr, QStringLiteral("Leftover"));
  CatalogueNode* artist = Add(nullptr, QStringLiteral("Wrong"));
  AddAlbum(artist, QStringLiteral("A"), {QStringLiteral("1:00")});
  CatalogueNode* keep = Add(nullptr, QStringLiteral("Björk"));
  AddAlbum(keep, QStringLiteral("B"), {});
  window_.search_text = QStringLiteral("BJÖ");
  ApplyWordTest(window_, run_, artist);
  EXPECT_FALSE(run_.KeepParsing);
  // "Wrong" went with its album and track, and "Leftover" went although it was not the node
  // tested, because it has no albums. "Björk" has one and stays, now first and last.
  EXPECT_EQ(window_.tree.FirstTopLevel(), keep);
  EXPECT_EQ(window_.tree.NextSibling(keep), nullptr);
  (void)empty;
}

TEST_F(FilterTest, DuplicateChainKeepsOnlyFirst) {
  CatalogueNode* artist = Add(nullptr, QStringLiteral("A"));
  AddAlbum(artist, QStringLiteral("One"),
           {QStringLiteral("4:05"), QStringLiteral("3:00")});
  AddAlbum(artist, QStringLiteral("Two"),
           {QStringLiteral("4:11"), QStringLiteral("3:04")});
  AddAlbum(artist, QStringLiteral("Three"),
           {QStringLiteral("4:17"), QStringLiteral("3:08")});
  AddAlbum(artist, QStringLiteral("Other"),
           {QStringLiteral("4:30"), QStringLiteral("3:00")});
  AddAlbum(
      artist, QStringLiteral("Longer"),
      {QStringLiteral("4:05"), QStringLiteral("3:00"), QStringLiteral("1:00")});
  // One and Two differ by 6 and 4 seconds, Two and Three by 6 and 4, One and Three by 12 and 8.
  // Three therefore goes just because of Two, itself a duplicate. Longer matches One on two
  // tracks, but its third is 60 seconds against a missing one, so it stays.
  RemoveDuplicateAlbums(window_);
  // Two is within 6 s of One, Three of Two (not of One); Other of none.
  EXPECT_EQ(AlbumNames(artist),
            (QStringList{QStringLiteral("One"), QStringLiteral("Other"),
                         QStringLiteral("Longer")}));
  EXPECT_FALSE(window_.wait_cursor);
}

TEST_F(FilterTest, MarkPrefixRemovesAlbumsOnlyInCapitals) {
  CatalogueNode* artist = Add(nullptr, QStringLiteral("A"));
  AddAlbum(artist, QStringLiteral("XXX Mix"), {QStringLiteral("1:00")});
  AddAlbum(artist, QStringLiteral("xxx mix"), {QStringLiteral("9:00")});
  CatalogueNode* lonely = Add(nullptr, QStringLiteral("B"));
  AddAlbum(lonely, QStringLiteral("XXX"), {});
  // The two mixes are eight minutes apart, so their times cannot make them duplicates and the
  // prefix alone decides.
  RemoveDuplicateAlbums(window_);
  EXPECT_EQ(AlbumNames(artist), QStringList{QStringLiteral("xxx mix")});
  // An artist left without albums stays.
  EXPECT_EQ(window_.tree.NextSibling(artist), lonely);
  EXPECT_EQ(window_.tree.ChildCount(lonely), 0);
}

TEST_F(FilterTest, SameTrackTimesReadsMissingTrackAsZero) {
  CatalogueNode* artist = Add(nullptr, QStringLiteral("A"));
  CatalogueNode* a = AddAlbum(artist, QStringLiteral("a"),
                              {QStringLiteral("0:03"), QStringLiteral("0:05")});
  CatalogueNode* b =
      AddAlbum(artist, QStringLiteral("b"), {QStringLiteral("0:01")});
  // The pairs are 3 against 1 and 5 against 0 for the missing track, at most 5 seconds apart. With
  // c the second pair is 5 against 60, which is too far.
  EXPECT_TRUE(SameTrackTimes(window_.tree, a, b));
  CatalogueNode* c = AddAlbum(artist, QStringLiteral("c"),
                              {QStringLiteral("0:01"), QStringLiteral("1:00")});
  EXPECT_FALSE(SameTrackTimes(window_.tree, a, c));
}

}  // namespace
}  // namespace albumhound

/*
 * Checks the helpers that pick HTML apart as plain bytes: the case-insensitive search, the readers
 * built on cutting, and the stripping, trimming and splitting of text. CutBefore, SplitFirst and
 * the readers take their text by reference, return the piece in front and leave the rest in it, so
 * that calls can follow one another down a page. What counts as one character, and which ones
 * differ only in case, depends on a code page shared by the whole process; the tests that rely on
 * it hold a CodePageScope while they run.
 */
#include "parse/html_text.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <ostream>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/folded_search.h"
#include "support/array_readers.h"
#include "support/case_name.h"
#include "support/qt_printers.h"
#include "support/reference_match.h"

namespace albumhound {
namespace {

using testing::CutBefore;
using testing::NextCell;
using testing::NextOuterTable;
using testing::NextRow;
using testing::NextTable;

// Every case runs under the code page it names and restores the locale's.
class CodePageScope {
 public:
  explicit CodePageScope(const QByteArray& name) {
    SetCodePageForTesting(name);
  }
  // The page that was set before is not remembered, so scopes must follow one another and not
  // nest.
  ~CodePageScope() { SetCodePageForTesting(QByteArray()); }
};

struct CutCase {
  const char* name;
  QByteArray text;
  QByteArray pattern;
  // Empty both when nothing matches and when the match is at the very start; only the text left
  // over tells the two apart.
  QByteArray result;
  QByteArray left;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutBeforeTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutBeforeTest, CutsAtFirstCaseInsensitiveMatch) {
  CodePageScope scope("UTF-8");
  // A copy, because CutBefore shortens its argument and the parameter is const.
  QByteArray text = GetParam().text;
  EXPECT_EQ(CutBefore(text, GetParam().pattern), GetParam().result);
  EXPECT_EQ(text, GetParam().left);
}

// The match is dropped, along with nothing after it: "<td" leaves the ">" of the tag behind. In
// OverlappingPrefix "aab" fails at the first a of "aaab" and must be tried again from the second,
// not from where the comparison broke off. Bytes that are not valid UTF-8 have to come through
// unchanged on either side of a match.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutBeforeTest,
    ::testing::Values(
        CutCase{"Missing", "abc", "x", "", "abc"},
        CutCase{"AtStart", "<TD>rest", "<td", "", ">rest"},
        CutCase{"FirstOfTwo", "a<tr>b<TR>c", "<TR", "a", ">b<TR>c"},
        CutCase{"MixedCase", "xx<tAbLe border=1>", "<TABLE", "xx",
                " border=1>"},
        CutCase{"BlankBeforeCloseIsNoMatch", "a</td >b", "</TD>", "",
                "a</td >b"},
        CutCase{"WholeText", "abc", "abc", "", ""},
        CutCase{"PatternLongerThanText", "ab", "abc", "", "ab"},
        CutCase{"EmptyPattern", "abc", "", "", "abc"},
        CutCase{"EmptyText", "", "<TD", "", ""},
        CutCase{"OverlappingPrefix", "aaab", "aab", "a", ""},
        CutCase{"NulBytes", QByteArray("a\0b<TD>c", 8), "<td",
                QByteArray("a\0b", 3), ">c"},
        CutCase{"NonAsciiBefore", "Bj\xC3\xB6rk</td>x", "</TD>", "Bj\xC3\xB6rk",
                "x"},
        CutCase{"NonAsciiPatternFolds", "x \xC3\xA4rger y", "\xC3\x84RGER",
                "x ", " y"},
        CutCase{"InvalidBytesKeptExactly", "\xFF\xC3<\xE2\x82<td>z", "<TD>",
                "\xFF\xC3<\xE2\x82", "z"},
        CutCase{"TruncatedSequenceAtEnd", "ab\xE2\x82", "\xE2\x82\xAC", "",
                "ab\xE2\x82"},
        // U+0131 (dotless i) folds to I: the match covers its two bytes.
        CutCase{"MultiByteFoldsToAscii",
                "a\xC4\xB1"
                "d!",
                "ID", "a", "!"},
        CutCase{"FourByteCharacter", "\xF0\x9F\x98\x80<td>", "<TD>",
                "\xF0\x9F\x98\x80", ""}),
    testing::CaseName());

TEST(CutBeforeCodePage, SingleByteCyrillicMatchesIgnoringCase) {
  CodePageScope scope("windows-1251");
  // "при" in lower case found by "ПРИ"; every byte is one character.
  QByteArray text("\xE0\xE1 \xEF\xF0\xE8\xE2\xE5\xF2 end");
  // In this code page the two cases lie 0x20 apart: the pattern CF D0 C8 finds EF F0 E8. Those
  // three bytes go, and the rest of the word stays in the text.
  EXPECT_EQ(CutBefore(text, "\xCF\xD0\xC8"), QByteArray("\xE0\xE1 "));
  EXPECT_EQ(text, QByteArray("\xE2\xE5\xF2 end"));
  EXPECT_EQ(ToWide(QByteArray("\xCF\xF0\xE8")), QStringLiteral("При"));
  EXPECT_EQ(ToAnsi(QStringLiteral("Привет")),
            QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
}

TEST(CutBeforeCodePage, MultiByteCodePageKeepsCharactersWhole) {
  CodePageScope scope("Shift_JIS");
  // 0x95 0x5C is one character whose second byte is a backslash; a pattern
  // "\" must not match inside it.
  QByteArray text(
      "\x95\x5C"
      "a\\b");
  // The bytes are 95 5C 61 5C 62. The 5C at index 1 belongs to the character before it, so the cut
  // falls at index 3.
  EXPECT_EQ(CutBefore(text, "\\"), QByteArray("\x95\x5C"
                                              "a"));
  EXPECT_EQ(text, QByteArray("b"));
}

using testing::ReferenceFind;

class RandomTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomTextTest, MatchesCharacterByCharacterReference) {
  CodePageScope scope(GetParam());
  // A fixed seed gives the same texts in every run, so a failure can be repeated.
  QRandomGenerator random(20261222);
  // Few distinct bytes so that matches, near-misses and odd sequences occur.
  const QByteArray alphabet(
      "aAiIdD<>/\xC3\xA4\x84\xC4\xB1\xE0\xCF\xE2\x82\xAC\xF0\x9F\x98\x80\xFF");
  for (int round = 0; round < 3000; ++round) {
    QByteArray text;
    const int length = random.bounded(40);
    for (int i = 0; i < length; ++i) {
      text.append(alphabet[random.bounded(int(alphabet.size()))]);
    }
    QByteArray pattern;
    // The bound is exclusive: patterns have one to four bytes, and texts none to 39, so a pattern
    // may be longer than its text.
    const int pattern_length = 1 + random.bounded(4);
    for (int i = 0; i < pattern_length; ++i) {
      pattern.append(alphabet[random.bounded(int(alphabet.size()))]);
    }
    // The end is compared as well as the beginning, since a match can differ in length from its
    // pattern: "ID" has two bytes but covers three where the i is dotless.
    const ByteMatch expected = ReferenceFind(text, pattern);
    const ByteMatch actual = FindFolded(text, pattern);
    // Stops at the first difference, with both inputs in hex because many of them are not
    // printable.
    ASSERT_EQ(actual.begin, expected.begin)
        << text.toHex().constData() << " / " << pattern.toHex().constData();
    ASSERT_EQ(actual.end, expected.end) << text.toHex().constData();
  }
}

// The same bytes mean different characters here: C3 A4 is one in UTF-8 and two in windows-1251.
INSTANTIATE_TEST_SUITE_P(CodePages, RandomTextTest,
                         ::testing::Values("UTF-8", "windows-1251"));

struct ReaderCase {
  const char* name;
  // Takes the next element off the front of its argument and returns the content.
  QByteArray (*reader)(QByteArray&);
  QByteArray text;
  QByteArray result;
  QByteArray left;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, ReadsElementFromFront) {
  // These texts are plain ASCII, so the code page must make no difference.
  for (const char* page : {"UTF-8", "windows-1251"}) {
    CodePageScope scope(page);
    QByteArray text = GetParam().text;
    EXPECT_EQ(GetParam().reader(text), GetParam().result) << page;
    EXPECT_EQ(text, GetParam().left) << page;
  }
}

// A reader that finds only one of the two tags still consumes it: "x</td>y" leaves "y" and
// "<td>abc" leaves "abc", both with an empty result. NextOuterTable reads up to the second closing
// tag and joins the parts around the first. It does not check nesting, so two tables side by side
// are run together as "ab<table>c".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    ::testing::Values(
        ReaderCase{"CellWithInnerTag", NextCell, "x<td class=a><b>A</b>B</TD>y",
                   "  A B", "y"},
        ReaderCase{"CellWithoutOpening", NextCell, "x</td>y", "", "y"},
        ReaderCase{"CellLowerCaseClose", NextCell, "<TD>v</td>", " v", ""},
        ReaderCase{"CellUnclosed", NextCell, "<td>abc", "", "abc"},
        ReaderCase{"NoCellAtAll", NextCell, "plain", "", "plain"},
        ReaderCase{"HeaderCellIsNotACell", NextCell, "<th>h</th><td>d</td>",
                   " d", ""},
        ReaderCase{"Row", NextRow, "<tr><td>1.</td><td>A</td></tr>z",
                   "<td>1.</td><td>A</td>", "z"},
        ReaderCase{"Table", NextTable,
                   "<p><TABLE width=1><tr></tr></table>after", "<tr></tr>",
                   "after"},
        ReaderCase{"TableStopsAtInnerClose", NextTable,
                   "<table>a<table>b</table>c</table>d", "a<table>b",
                   "c</table>d"},
        ReaderCase{"OuterTable", NextOuterTable,
                   "<table>a<table>b</table>c</table>d", "a<table>bc", "d"},
        ReaderCase{"OuterTableWithoutInner", NextOuterTable,
                   "<table>a</table>b<table>c</table>d", "ab<table>c", "d"}),
    testing::CaseName());

struct StripCase {
  const char* name;
  QString fragment;
  QByteArray result;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripTagsTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripTagsTest, KeepsTextRunsWithLeadingBlanks) {
  CodePageScope scope("UTF-8");
  EXPECT_EQ(StripTags(GetParam().fragment), GetParam().result);
}

// Each run of text in front of a tag gets one leading blank, even an empty run, and nothing is
// added once the input is used up. So "<b><i>x</i></b>" gives three blanks, the x and one more
// blank. This keeps words from neighbouring cells or tags apart, at the price of splitting
// "Wo<b>r</b>d". Entities are not decoded here.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripTagsTest,
    ::testing::Values(
        StripCase{"Empty", QString(), ""},
        StripCase{"NoTags", QStringLiteral("a b"), " a b"},
        StripCase{"OneTag", QStringLiteral("a<b>b"), " a b"},
        StripCase{"AdjacentTags", QStringLiteral("<b><i>x</i></b>"), "   x "},
        StripCase{"WordSplitByTags", QStringLiteral("Wo<b>r</b>d"), " Wo r d"},
        StripCase{"EntityKept", QStringLiteral("R&amp;B"), " R&amp;B"},
        StripCase{"UnclosedTagSwallowsRest", QStringLiteral("a<b c"), " a"},
        StripCase{"StrayClose", QStringLiteral("a>b"), " a>b"},
        StripCase{"NonAscii", QStringLiteral("Bj<i>ö</i>rk"),
                  " Bj \xC3\xB6 rk"}),
    testing::CaseName());

// Code that uses the library may build its texts the everyday Qt way.
TEST(PlainTextTest, TakesTextsBuiltFromLiterals) {
  // Two blanks between the words: the one added for the run and the one the text had itself.
  EXPECT_EQ(StripTags(QString("<b>Pink</b> Floyd")),
            QByteArray("  Pink  Floyd"));
  EXPECT_EQ(FoldCase(QString("Pink")), FoldCase(QString("PINK")));
  QByteArray text("<TR><TD>1.</TD></TR>rest");
  EXPECT_EQ(NextCell(text), QByteArray(" 1."));
}

TEST(PlainTextTest, TrimText) {
  // Control characters go from both ends like blanks, while the blank inside stays. Where char is
  // signed, bytes above 127 are negative, so a plain comparison with a blank would trim them too.
  EXPECT_EQ(TrimText(" \t\r\nabc d\x01\x1f "), QByteArray("abc d"));
  EXPECT_EQ(TrimText("   "), QByteArray());
  EXPECT_EQ(TrimText(""), QByteArray());
  // Bytes above 127 are text, not white space.
  EXPECT_EQ(TrimText("\xA0x\xC3\xB6"), QByteArray("\xA0x\xC3\xB6"));
}

TEST(PlainTextTest, SplitFirst) {
  QByteArray text("12.5.x");
  EXPECT_EQ(SplitFirst(text, "."), QByteArray("12"));
  EXPECT_EQ(text, QByteArray("5.x"));
  QByteArray several("a;b c");
  // The second argument is a set of separators, not a sequence: the semicolon comes first in the
  // text, so the cut is there.
  EXPECT_EQ(SplitFirst(several, " ;"), QByteArray("a"));
  EXPECT_EQ(several, QByteArray("b c"));
  QByteArray none("abc");
  // Without a separator the whole text is taken, unlike CutBefore, which then returns nothing and
  // leaves the text alone.
  EXPECT_EQ(SplitFirst(none, ":"), QByteArray("abc"));
  EXPECT_TRUE(none.isEmpty());
  QByteArray last("ab:");
  EXPECT_EQ(SplitFirst(last, ":"), QByteArray("ab"));
  EXPECT_TRUE(last.isEmpty());
}

TEST(PlainTextTest, UpperAsciiChangesOnlyAtoZ) {
  // The backquote, the brace and the at sign are direct neighbours of the letter ranges in ASCII,
  // so a bound that is off by one would show.
  EXPECT_EQ(UpperAscii("abz AZ 09 {}`@ \xC3\xB6\xE4"),
            QByteArray("ABZ AZ 09 {}`@ \xC3\xB6\xE4"));
}

TEST(BadInputTest, EnormousUnterminatedPageEndsQuickly) {
  CodePageScope scope("UTF-8");
  // 8 MiB of opening tags without any closing one: each reader scans once.
  QByteArray page;
  // The piece is 8 bytes long, so 1048576 rounds make the 8 MiB.
  for (int i = 0; i < (8 << 20) / 8; ++i) page.append("<td <tr ");
  const qsizetype size = page.size();
  EXPECT_TRUE(NextCell(page).isEmpty());
  // Even without a cell the text must get shorter, or a loop that reads cells until the page is
  // empty would never end.
  EXPECT_LT(page.size(), size);
  EXPECT_TRUE(NextTable(page).isEmpty());
  EXPECT_TRUE(NextOuterTable(page).isEmpty());
}

}  // namespace
}  // namespace albumhound

#include "parse/folded_search.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRandomGenerator>
#include <ostream>

#include "common/code_page.h"
#include "common/text.h"
#include "support/reference_match.h"

namespace albumhound {
namespace {

using testing::ReferenceFind;

// Every case runs under the code page it is given.
class FoldedSearchTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { SetCodePageForTesting(GetParam()); }
  void TearDown() override { SetCodePageForTesting(QByteArray()); }

  void ExpectFound(const QByteArray& text, const QByteArray& pattern) {
    const ByteMatch expected = ReferenceFind(text, pattern);
    const ByteMatch actual = FindFolded(text, pattern);
    ASSERT_EQ(actual.begin, expected.begin)
        << text.toHex().constData() << " / " << pattern.toHex().constData();
    ASSERT_EQ(actual.end, expected.end)
        << text.toHex().constData() << " / " << pattern.toHex().constData();
  }
};

// The readers' patterns among decoys that share their first and last bytes
// and characters outside ASCII that fold to ASCII letters.
TEST_P(FoldedSearchTest, ReaderPatternsInLongTextsMatchReference) {
  const QList<QByteArray> patterns = {
      "<TABLE", "</TABLE>", "<TR",   "</TR>",    "<TD",        "</TD>",
      ">",      "Tracks:",  "Year:", "Disc-ID:", "Total time:"};
  const QList<QByteArray> pieces = {"<td>",
                                    "</td>",
                                    "</tr>",
                                    "</TR >",
                                    "<tAbLe x=1>",
                                    "</table>",
                                    "<a href=\"x\">",
                                    "</a>",
                                    "Track",
                                    "tracks:",
                                    "DISC-id:",
                                    "year :",
                                    "\xC3\xA4",
                                    "\xC4\xB1",
                                    "\xFF",
                                    "\xE2\x82",
                                    "\xF0\x9F\x98\x80",
                                    " ",
                                    "abcdefghij",
                                    "\xCF\xF0\xE8",
                                    "<",
                                    ">",
                                    "</T",
                                    "D>"};
  QRandomGenerator random(1207);
  for (int round = 0; round < 1500; ++round) {
    QByteArray text;
    const int target = random.bounded(700);
    while (text.size() < target) {
      text += pieces[random.bounded(int(pieces.size()))];
    }
    ExpectFound(text, patterns[random.bounded(int(patterns.size()))]);
  }
}

// Random patterns of up to ten bytes, so that prefixes stop at every kind of
// byte (a letter that a character outside ASCII folds to, bytes of UTF-8
// sequences, lone high bytes).
TEST_P(FoldedSearchTest, RandomPatternsMatchReference) {
  const QByteArray alphabet(
      "aAiIsStTdD<>/:- \xC3\xA4\x84\xC4\xB1\xC5\xBF\xE0\xCF\xE2\x82\xAC\xF0"
      "\x9F\x98\x80\xFF");
  QRandomGenerator random(99);
  for (int round = 0; round < 4000; ++round) {
    QByteArray text;
    const int length = random.bounded(120);
    for (int i = 0; i < length; ++i) {
      text.append(alphabet[random.bounded(int(alphabet.size()))]);
    }
    QByteArray pattern;
    const int pattern_length = 1 + random.bounded(10);
    for (int i = 0; i < pattern_length; ++i) {
      pattern.append(alphabet[random.bounded(int(alphabet.size()))]);
    }
    // Half the time the pattern is in the text, with its letter case turned.
    if (round % 2 == 0 && !text.isEmpty()) {
      QByteArray copy = pattern;
      for (char& c : copy) {
        if (c >= 'a' && c <= 'z') c = char(c - 32);
      }
      text.insert(random.bounded(int(text.size())), copy);
    }
    ExpectFound(text, pattern);
  }
}

// A match at every offset of texts of many lengths; the filler is near
// misses only.
TEST_P(FoldedSearchTest, FindsMatchAtEveryOffsetAndLength) {
  for (const QByteArray& pattern : {QByteArray("</td>"), QByteArray(">"),
                                    QByteArray("<TABLE"), QByteArray("ab")}) {
    for (int n : {0,  1,  4,  5,  15, 16,  17,  20,  31,  32,  33,
                  36, 47, 63, 64, 65, 255, 256, 257, 260, 300, 520}) {
      QByteArray filler;
      while (filler.size() < n) filler += "</tr></T<tabl b";
      filler.truncate(n);
      ExpectFound(filler, pattern);
      for (int at = 0; at + pattern.size() <= n; ++at) {
        QByteArray text = filler;
        text.replace(at, pattern.size(), pattern.toUpper());
        ExpectFound(text, pattern);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, FoldedSearchTest,
                         ::testing::Values("UTF-8", "windows-1251"));

// The UTF-8 search compares ASCII patterns in place, trusting that only the
// dotless i and the long s fold to an ASCII character from outside ASCII.
TEST(FoldUnitTest, OnlyTwoUnitsOutsideAsciiFoldIntoIt) {
  QList<char16_t> into_ascii;
  for (int unit = 0x80; unit < 0x10000; ++unit) {
    if (FoldUnit(char16_t(unit)) < 0x80) into_ascii.append(char16_t(unit));
  }
  EXPECT_EQ(into_ascii, (QList<char16_t>{0x0131, 0x017F}));
}

// The search follows the code page in force.
TEST(FoldedSearchCodePageTest, FollowsCodePageChange) {
  // UTF-8 reads both as one Cyrillic letter each, lower and upper case;
  // windows-1251 reads two different pairs of letters.
  const QByteArray pattern("\xD0\x9F");
  const QByteArray text("\xD0\xBF");
  SetCodePageForTesting("UTF-8");
  EXPECT_EQ(FindFolded(text, pattern).end, 2);
  SetCodePageForTesting("windows-1251");
  EXPECT_EQ(FindFolded(text, pattern).begin, -1);
  SetCodePageForTesting("UTF-8");
  EXPECT_EQ(FindFolded(text, pattern).end, 2);
  SetCodePageForTesting(QByteArray());
}

}  // namespace
}  // namespace albumhound

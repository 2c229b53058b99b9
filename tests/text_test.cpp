#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "common/code_page.h"

namespace albumhound {
namespace {

struct IntCase {
  const char* text;
  int value;
};

void PrintTo(const IntCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class TextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, ReadsLeadingNumber) {
  const char* text = GetParam().text;
  EXPECT_EQ(TextToInt(QByteArray(text)), GetParam().value) << text;
  // The view and the literal forms read the same.
  EXPECT_EQ(TextToInt(QByteArrayView(text)), GetParam().value) << text;
  EXPECT_EQ(TextToInt(text), GetParam().value) << text;
  EXPECT_EQ(WideTextToInt(QString::fromLatin1(text)), GetParam().value) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    ::testing::Values(IntCase{"", 0}, IntCase{"0", 0}, IntCase{"42", 42},
                      IntCase{"-5", -5}, IntCase{"+7", 7},
                      IntCase{"12 words", 12}, IntCase{"3a", 3},
                      IntCase{" 12", 0}, IntCase{"abc", 0}, IntCase{"-", 0},
                      IntCase{"+", 0}, IntCase{"--5", 0}, IntCase{"-+5", 0},
                      IntCase{"007", 7}, IntCase{"12px", 12},
                      IntCase{"2147483647", INT_MAX},
                      IntCase{"-2147483648", INT_MIN},
                      IntCase{"99999999999999999999", INT_MAX},
                      IntCase{"-99999999999999999999", INT_MIN}));

// Wide text reads as its conversion to the code page would: characters that
// look like digits or signs but are not ASCII end the number in both.
class WideTextToIntTest : public ::testing::TestWithParam<const char*> {
 protected:
  ~WideTextToIntTest() override { SetCodePageForTesting(QByteArray()); }
};

TEST_P(WideTextToIntTest, ReadsAsTheTextInTheCodePage) {
  SetCodePageForTesting(GetParam());
  for (const char* utf8 :
       {"\xEF\xBC\x91\xEF\xBC\x92", "\xD9\xA1\xD9\xA2", "12\xC2\xB2",
        "\xC2\xB2"
        "3",
        "\xE2\x88\x92"
        "5",
        "-\xEF\xBC\x95", "12\xE2\x82\xAC", "\xE2\x85\xAB", "7\xE5\xB9\xB4",
        "+\xD0\x96", "1976"}) {
    const QString text = QString::fromUtf8(utf8);
    EXPECT_EQ(WideTextToInt(text), TextToInt(ToAnsi(text)))
        << GetParam() << " " << utf8;
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, WideTextToIntTest,
                         ::testing::Values("UTF-8", "windows-1251",
                                           "windows-1252", "Shift_JIS",
                                           "ISO-8859-15"));

TEST(FoldCaseTest, KeepsLengthAndFoldsBothCases) {
  const QString mixed = QStringLiteral("xAbCy Ärger привет");
  const QString folded = FoldCase(mixed);
  EXPECT_EQ(folded.size(), mixed.size());
  EXPECT_EQ(folded, FoldCase(QStringLiteral("XaBcY äRGER ПРИВЕТ")));
  EXPECT_NE(folded, FoldCase(QStringLiteral("xAbCz Ärger привет")));
}

TEST(FoldCaseTest, ExpandingLettersStayOneUnit) {
  // Full case mapping would turn these into two letters; the fold must not.
  const QString text = QStringLiteral("straße ŉ ǰ");
  EXPECT_EQ(FoldCase(text).size(), text.size());
  // A surrogate pair is left as it is.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  EXPECT_EQ(FoldCase(emoji), emoji);
}

}  // namespace
}  // namespace albumhound

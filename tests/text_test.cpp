#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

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

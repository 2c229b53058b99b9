#include "common/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace albumhound {
namespace {

class CodePageTest : public ::testing::Test {
 protected:
  ~CodePageTest() override { SetCodePageForTesting(QByteArray()); }
};

TEST_F(CodePageTest, Utf8RoundTripAndBadBytes) {
  SetCodePageForTesting("UTF-8");
  EXPECT_EQ(CodePage::System().kind(), CodePage::Kind::kUtf8);
  const QString text =
      QStringLiteral("Björk Привет ") + QChar(0xD83D) + QChar(0xDE00);
  EXPECT_EQ(ToWide(ToAnsi(text)), text);
  // Every byte of a bad sequence becomes one replacement character.
  EXPECT_EQ(ToWide(QByteArray("a\xFF\xE2\x82z")),
            QStringLiteral("a\uFFFD\uFFFD\uFFFDz"));
  // Overlong forms and encoded surrogates are not characters.
  EXPECT_EQ(ToWide(QByteArray("\xC0\xAF\xED\xA0\x80")).count(QChar(0xFFFD)), 5);
}

TEST_F(CodePageTest, SingleBytePage) {
  SetCodePageForTesting("windows-1251");
  EXPECT_EQ(CodePage::System().kind(), CodePage::Kind::kSingleByte);
  EXPECT_EQ(ToWide(QByteArray("\xC0\xF0\xF2\xE8\xF1\xF2")),
            QStringLiteral("Артист"));
  EXPECT_EQ(ToAnsi(QStringLiteral("Жанр")), QByteArray("\xC6\xE0\xED\xF0"));
  // A character the page lacks is replaced, never dropped silently.
  EXPECT_EQ(ToAnsi(QStringLiteral("a€ö")).size(), 3);
  EXPECT_EQ(ToAnsi(QString(QChar(0))), QByteArray(1, '\0'));
}

struct UnconvertibleCase {
  const char* page;
  const char* text;     // UTF-8
  QByteArray expected;  // in the page
};

void PrintTo(const UnconvertibleCase& c, std::ostream* os) {
  *os << c.page << " \"" << c.text << '"';
}

class UnconvertibleTest
    : public CodePageTest,
      public ::testing::WithParamInterface<UnconvertibleCase> {};

// Each character the page lacks becomes "?", as the platform's conversion
// does, never the encoder's own substitute (0x1A and the like).
TEST_P(UnconvertibleTest, BecomesAQuestionMark) {
  const UnconvertibleCase& c = GetParam();
  SetCodePageForTesting(c.page);
  EXPECT_EQ(ToAnsi(QString::fromUtf8(c.text)), c.expected);
}

TEST_P(UnconvertibleTest, LoneSurrogateBecomesAQuestionMarkToo) {
  SetCodePageForTesting(GetParam().page);
  EXPECT_EQ(ToAnsi(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") +
                   QChar(0xDC00)),
            QByteArray("a?b?"));
  EXPECT_EQ(ToAnsi(QStringLiteral("ab") + QChar(0xD800)), QByteArray("ab?"));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, UnconvertibleTest,
    ::testing::Values(
        UnconvertibleCase{"windows-1251", "a\u00f6\u20ac\u4e2d\U0001F600z",
                          "a?\x88??z"},
        UnconvertibleCase{"windows-1251", "\u0416\u4e2d\x1a", "\xC6?\x1A"},
        UnconvertibleCase{"windows-1252", "a\u00f6\u20ac\u0416\U0001F600z",
                          "a\xF6\x80??z"},
        UnconvertibleCase{"Shift_JIS", "a\u00f6\u4e2d\U0001F600z",
                          "a?\x92\x86?z"},
        UnconvertibleCase{"EUC-KR", "a\u00f6z", "a?z"},
        // The shifts around the convertible run stay.
        UnconvertibleCase{"ISO-2022-JP", "a\u00f6\u4e2d\u00f6z",
                          "a?\x1B$BCf\x1B(B?z"}));

TEST_F(CodePageTest, CLocaleCountsAsUtf8) {
  const char* saved = std::getenv("LC_ALL");
  const QByteArray old = saved ? QByteArray(saved) : QByteArray();
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleCodePageName(), QByteArray("UTF-8"));
  if (saved) {
    setenv("LC_ALL", old.constData(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

// ASCII goes through a path of its own: every length, against Qt's.
TEST_F(CodePageTest, AsciiTextsOfEveryLength) {
  SetCodePageForTesting("UTF-8");
  QByteArray text;
  for (int size = 0; size <= 40; ++size) {
    EXPECT_EQ(ToWide(text), QString::fromLatin1(text)) << size;
    EXPECT_EQ(ToWide(text).size(), size);
    text.append(static_cast<char>(' ' + (size * 7) % 95));
  }
  EXPECT_TRUE(ToWide(QByteArray()).isEmpty());
}

// Converting into a string that has room, or that another holder shares,
// gives the same text as ToWide and leaves the other holder alone.
TEST_F(CodePageTest, ToWideIntoReusesOnlyRoomOfItsOwn) {
  const QByteArray texts[] = {QByteArray("Cirrus Minor"), QByteArray("5"),
                              QByteArray(), QByteArray("Bj\xC3\xB6rk \xFF"),
                              QByteArray(200, 'x')};
  for (const char* name : {"UTF-8", "windows-1251", "Shift_JIS"}) {
    SetCodePageForTesting(name);
    const CodePage& page = CodePage::System();
    QString reused = QStringLiteral("a much longer text that was here before");
    for (const QByteArray& text : texts) {
      page.ToWideInto(text, &reused);
      EXPECT_EQ(reused, page.ToWide(text)) << name;
      QString target = QStringLiteral("shared text");
      const QString other = target;
      page.ToWideInto(text, &target);
      EXPECT_EQ(target, page.ToWide(text)) << name;
      EXPECT_EQ(other, QStringLiteral("shared text")) << name;
    }
  }
}

}  // namespace
}  // namespace albumhound

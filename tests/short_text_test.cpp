#include "common/short_text.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/code_page.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

class ShortWideTest : public ::testing::Test {
 protected:
  void TearDown() override { SetCodePageForTesting({}); }
};

// Many texts that share slots, with zero bytes, bytes above 0x7F and every
// length around the limit: each must read as its own ToWide, also after the
// code page changes under the cache.
TEST_F(ShortWideTest, EqualsToWideForEveryText) {
  const QByteArray alphabet("0\0:9a\xC3\xA9\xFF ", 9);
  QRandomGenerator random(17);
  for (const char* name : {"UTF-8", "windows-1251", "UTF-8"}) {
    SetCodePageForTesting(name);
    const CodePage& page = CodePage::System();
    for (int i = 0; i < 20000; ++i) {
      QByteArray text;
      for (int k = 0, n = random.bounded(kShortTextBytes + 3); k < n; ++k) {
        text += alphabet[random.bounded(alphabet.size())];
      }
      ASSERT_EQ(ShortWide(page, text), page.ToWide(text))
          << name << " " << text.toHex().constData();
    }
  }
}

TEST_F(ShortWideTest, TextsThatDifferOnlyInLengthOrZerosStayApart) {
  SetCodePageForTesting("UTF-8");
  const CodePage& page = CodePage::System();
  const QByteArray texts[] = {QByteArray("1"),
                              QByteArray("1\0", 2),
                              QByteArray("\0", 1),
                              QByteArray("\0\0", 2),
                              QByteArray("12:34"),
                              QByteArray("12:3"),
                              QByteArray("1234567"),
                              QByteArray("12345678"),
                              QByteArray("\0"
                                         "1",
                                         2),
                              QByteArray("\xC3\xA9")};
  for (int round = 0; round < 2; ++round) {  // the second from the cache
    for (const QByteArray& text : texts) {
      EXPECT_EQ(ShortWide(page, text), page.ToWide(text))
          << text.toHex().constData();
    }
  }
  EXPECT_TRUE(ShortWide(page, QByteArray()).isEmpty());
}

}  // namespace
}  // namespace albumhound

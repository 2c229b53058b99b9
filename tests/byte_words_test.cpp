#include "common/byte_words.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace albumhound {
namespace {

bool NaiveHas(const QByteArray& text, unsigned char byte) {
  return text.contains(static_cast<char>(byte));
}

bool NaiveAscii(const QByteArray& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Every length up to a few words, with the byte looked for (or a high byte)
// at every place, inside a larger buffer so that no read strays unnoticed.
TEST(ByteWordsTest, AgreeWithByteByByteAtEveryLengthAndPlace) {
  QRandomGenerator random(5);
  for (int size = 0; size <= 40; ++size) {
    for (int at = -1; at < size; ++at) {
      QByteArray buffer(size + 16, '<');  // guards on both sides
      QByteArray text(size, 'a');
      for (char& c : text) c = static_cast<char>('a' + random.bounded(20));
      if (at >= 0) text[at] = '<';
      buffer.replace(8, size, text);
      const auto* data =
          reinterpret_cast<const unsigned char*>(buffer.constData()) + 8;
      EXPECT_EQ(HasByte(data, size, '<'), NaiveHas(text, '<'))
          << size << " " << at;
      EXPECT_EQ(HasByte(data, size, 'z'), NaiveHas(text, 'z')) << size;

      QByteArray high = text;
      if (at >= 0) high[at] = static_cast<char>(0x80 + random.bounded(128));
      buffer.fill(static_cast<char>(0xFF));  // guards outside ASCII
      buffer.replace(8, size, high);
      EXPECT_EQ(AllAscii(data, size), NaiveAscii(high)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace albumhound

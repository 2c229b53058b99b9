#ifndef ALBUMHOUND_COMMON_BYTE_WORDS_H_
#define ALBUMHOUND_COMMON_BYTE_WORDS_H_

// Tests on all bytes of a short text that read it in whole words, the last
// ones overlapping, so that the length of the text decides no loop: texts of
// a few bytes (cells, names) are the common case.

#include <QtGlobal>
#include <cstring>

namespace albumhound {

inline quint64 LoadBytes8(const unsigned char* at) {
  quint64 word;
  std::memcpy(&word, at, 8);
  return word;
}

inline quint32 LoadBytes4(const unsigned char* at) {
  quint32 word;
  std::memcpy(&word, at, 4);
  return word;
}

inline quint16 LoadBytes2(const unsigned char* at) {
  quint16 word;
  std::memcpy(&word, at, 2);
  return word;
}

// The bytes of data[0, size) ORed together, spread over the lanes of a word:
// a bit set in any byte is set in some lane at the same place.
inline quint64 OrOfBytes(const unsigned char* data, qsizetype size) {
  if (size >= 8) {
    quint64 all = 0;
    qsizetype i = 0;
    for (; i + 8 < size; i += 8) all |= LoadBytes8(data + i);
    return all | LoadBytes8(data + size - 8);
  }
  if (size >= 4) return LoadBytes4(data) | LoadBytes4(data + size - 4);
  if (size >= 2) return LoadBytes2(data) | LoadBytes2(data + size - 2);
  return size == 1 ? data[0] : 0;
}

// Whether no byte has its high bit set.
inline bool AllAscii(const unsigned char* data, qsizetype size) {
  return (OrOfBytes(data, size) & 0x8080808080808080ULL) == 0;
}

// Whether `byte` occurs among the eight bytes of `word`.
inline bool WordHasByte(quint64 word, unsigned char byte) {
  const quint64 x = word ^ (0x0101010101010101ULL * byte);
  return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

// Whether `byte` occurs in data[0, size); for short texts.
inline bool HasByte(const unsigned char* data, qsizetype size,
                    unsigned char byte) {
  if (size >= 8) {
    qsizetype i = 0;
    for (; i + 8 < size; i += 8) {
      if (WordHasByte(LoadBytes8(data + i), byte)) return true;
    }
    return WordHasByte(LoadBytes8(data + size - 8), byte);
  }
  if (size >= 4) {
    // Both halves in one word: each lane is one of the bytes.
    const quint64 word = LoadBytes4(data) | quint64{LoadBytes4(data + size - 4)}
                                                << 32;
    return WordHasByte(word, byte);
  }
  for (qsizetype i = 0; i < size; ++i) {
    if (data[i] == byte) return true;
  }
  return false;
}

}  // namespace albumhound

#endif  // ALBUMHOUND_COMMON_BYTE_WORDS_H_

#include "parse/folded_search.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <deque>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound {
namespace {

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool IsAscii(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// In UTF-8 only two characters outside ASCII fold to an ASCII letter: the
// dotless i (to I) and the long s (to S). Returns the length of what stands
// at data[at] and matches the ASCII character `c`, or 0.
qsizetype MatchUtf8Char(const unsigned char* data, qsizetype at, qsizetype n,
                        char c) {
  const unsigned char byte = data[at];
  if (byte < 0x80) return UpperAscii(static_cast<char>(byte)) == c ? 1 : 0;
  if (at + 1 >= n) return 0;
  if (c == 'I' && byte == 0xC4 && data[at + 1] == 0xB1) return 2;
  if (c == 'S' && byte == 0xC5 && data[at + 1] == 0xBF) return 2;
  return 0;
}

// An ASCII pattern in UTF-8 text, compared in place. ASCII bytes and lead
// bytes always begin a character, so every byte that can begin a match is a
// character boundary.
ByteMatch FindAsciiInUtf8(QByteArrayView text, QByteArrayView pattern) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const char first = UpperAscii(pattern.front());
  const bool plain_first = !(first >= 'A' && first <= 'Z');
  for (qsizetype start = 0; start < n; ++start) {
    if (plain_first) {
      // Only letters have other characters folding to them.
      const void* hit = std::memchr(data + start, first, n - start);
      if (hit == nullptr) break;
      start = static_cast<const unsigned char*>(hit) - data;
    }
    qsizetype at = start;
    qsizetype k = 0;
    for (; k < pattern.size() && at < n; ++k) {
      const qsizetype length =
          MatchUtf8Char(data, at, n, UpperAscii(pattern[k]));
      if (length == 0) break;
      at += length;
    }
    if (k == pattern.size()) return ByteMatch{start, at};
  }
  return ByteMatch{};
}

// One byte is one character: compared through the code page's table.
ByteMatch FindInSingleByte(const CodePage& page, QByteArrayView text,
                           QByteArrayView pattern) {
  auto fold = [&page](char c) {
    return FoldUnit(page.ByteToUnit(static_cast<unsigned char>(c)));
  };
  const auto it =
      std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                  [&fold](char a, char b) { return fold(a) == fold(b); });
  if (it == text.end()) return ByteMatch{};
  const qsizetype begin = it - text.begin();
  return ByteMatch{begin, begin + pattern.size()};
}

// Any pattern in any code page: decodes the text character by character and
// compares the folded units of the last few characters with the pattern.
ByteMatch FindByCharacters(const CodePage& page, QByteArrayView text,
                           QByteArrayView pattern) {
  const QString folded = FoldCase(page.ToWide(pattern));
  if (folded.isEmpty()) return ByteMatch{0, 0};
  struct Unit {
    char16_t folded;
    qsizetype begin;
  };
  std::deque<Unit> last;  // at most folded.size() units
  auto matches = [&] {
    if (last.size() != static_cast<size_t>(folded.size())) return false;
    for (qsizetype k = 0; k < folded.size(); ++k) {
      if (last[k].folded != folded[k].unicode()) return false;
    }
    return true;
  };
  auto add = [&](const QString& units, qsizetype begin) {
    for (QChar unit : units) {
      last.push_back(Unit{FoldUnit(unit.unicode()), begin});
      if (last.size() > static_cast<size_t>(folded.size())) last.pop_front();
      if (matches()) return true;
    }
    return false;
  };
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  if (page.kind() == CodePage::Kind::kUtf8) {
    for (qsizetype i = 0; i < text.size();) {
      char32_t code_point;
      const int length = DecodeUtf8At(data, i, text.size(), &code_point);
      if (add(QString::fromUcs4(&code_point, 1), i)) {
        return ByteMatch{last.front().begin, i + length};
      }
      i += length;
    }
    return ByteMatch{};
  }
  // A stateful decoder fed one byte at a time tells where each character
  // ends.
  QStringDecoder decoder(page.name().constData());
  qsizetype begin = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QString units = decoder(text.sliced(i, 1));
    if (units.isEmpty()) continue;
    if (add(units, begin)) return ByteMatch{last.front().begin, i + 1};
    begin = i + 1;
  }
  return ByteMatch{};
}

}  // namespace

ByteMatch FindFolded(QByteArrayView text, QByteArrayView pattern) {
  if (pattern.isEmpty()) return ByteMatch{0, 0};
  const CodePage& page = CodePage::System();
  switch (page.kind()) {
    case CodePage::Kind::kUtf8:
      if (IsAscii(pattern)) return FindAsciiInUtf8(text, pattern);
      break;
    case CodePage::Kind::kSingleByte:
      return FindInSingleByte(page, text, pattern);
    case CodePage::Kind::kMultiByte:
      break;
  }
  return FindByCharacters(page, text, pattern);
}

}  // namespace albumhound

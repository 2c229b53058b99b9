#include "parse/html_text.h"

#include <cstring>

#include "common/code_page.h"
#include "parse/folded_search.h"
#include "parse/html_readers.h"

namespace albumhound {

QByteArray CutBefore(QByteArray& text, const QByteArray& pattern) {
  const ByteMatch match = FindFolded(text, pattern);
  if (match.begin < 0) return QByteArray();
  QByteArray before = text.first(match.begin);
  // Removing from the front of an unshared array only moves its start.
  text.remove(0, match.end);
  return before;
}

void DropThrough(QByteArray& text, const QByteArray& pattern) {
  const ByteMatch match = FindFolded(text, pattern);
  if (match.begin >= 0) text.remove(0, match.end);
}

using Readers = HtmlReaders<FastCut>;

QByteArray NextTable(QByteArray& text) {
  return ConsumeWith(text, Readers::NextTable);
}

QByteArray NextOuterTable(QByteArray& text) {
  return ConsumeWith(text, Readers::NextOuterTable);
}

QByteArray NextRow(QByteArray& text) {
  return ConsumeWith(text, Readers::NextRow);
}

QByteArray NextCell(QByteArray& text) {
  return ConsumeWith(text, Readers::NextCell);
}

QByteArray StripTags(const QString& fragment) {
  const CodePage& page = CodePage::System();
  QByteArray result;
  result.reserve(fragment.size() + 8);
  QStringView rest(fragment);
  while (!rest.isEmpty()) {
    const qsizetype open = rest.indexOf(u'<');
    result.append(' ');
    if (open < 0) {
      result.append(page.ToAnsi(rest));
      break;
    }
    result.append(page.ToAnsi(rest.first(open)));
    const qsizetype close = rest.indexOf(u'>', open + 1);
    if (close < 0) break;  // an unclosed tag swallows the rest
    rest = rest.sliced(close + 1);
  }
  return result;
}

QByteArray StripCellTags(QByteArrayView cell) {
  const CodePage& page = CodePage::System();
  const auto* data = reinterpret_cast<const unsigned char*>(cell.data());
  const qsizetype size = cell.size();
  bool ascii = page.ascii_compatible();
  if (ascii) {
    // Eight bytes at a time: any high bit means a byte outside ASCII.
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
      quint64 word;
      std::memcpy(&word, data + i, 8);
      high |= word;
    }
    for (; i < size; ++i) high |= data[i];
    ascii = (high & 0x8080808080808080ULL) == 0;
  }
  if (!ascii) return StripTags(page.ToWide(cell));
  // Byte for byte the same as the wide form: every byte is one character.
  // Each run gains one blank, and every closed tag drops at least two bytes,
  // so the result is at most one byte longer than the cell.
  QByteArray result(size + 1, Qt::Uninitialized);
  char* out = result.data();
  qsizetype at = 0;
  while (at < size) {
    const void* found = std::memchr(data + at, '<', size - at);
    const qsizetype open =
        found ? static_cast<const unsigned char*>(found) - data : size;
    *out++ = ' ';
    std::memcpy(out, data + at, open - at);
    out += open - at;
    if (open == size) break;
    const void* closing = std::memchr(data + open + 1, '>', size - open - 1);
    if (closing == nullptr) break;  // an unclosed tag swallows the rest
    at = static_cast<const unsigned char*>(closing) - data + 1;
  }
  result.truncate(out - result.constData());
  return result;
}

QByteArray TrimText(const QByteArray& text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.constData());
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && data[begin] <= 32) ++begin;
  while (end > begin && data[end - 1] <= 32) --end;
  if (begin == 0 && end == text.size()) return text;
  return text.sliced(begin, end - begin);
}

QByteArray SplitFirst(QByteArray& text, const QByteArray& separators) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (separators.contains(text[i])) {
      QByteArray before = text.first(i);
      text.remove(0, i + 1);
      return before;
    }
  }
  QByteArray all;
  all.swap(text);
  return all;
}

QByteArray UpperAscii(const QByteArray& text) {
  QByteArray result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

}  // namespace albumhound

#include "parse/html_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/byte_words.h"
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

namespace {

// Whether every byte sequence is a character that UTF-8 decoding keeps, so
// that the text comes back unchanged from its wide form.
bool KeepsUtf8(const unsigned char* data, qsizetype size) {
  if (AllAscii(data, size)) return true;
  for (qsizetype i = 0; i < size;) {
    char32_t cp;
    const int length = DecodeUtf8At(data, i, size, &cp);
    if (cp == 0xFFFD && length == 1) return false;  // a bad byte
    i += length;
  }
  return true;
}

// Position of the first `byte` in data[from, size), or size.
inline qsizetype FindByte(const unsigned char* data, qsizetype from,
                          qsizetype size, unsigned char byte) {
#if defined(__SSE2__)
  // Sixteen bytes a step, the last step moved back to end at the end.
  if (size - from >= 16) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    for (qsizetype at = from;; at += 16) {
      const qsizetype i = std::min(at, size - 16);
      const unsigned bits =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)),
              wanted))) &
          (~0u << (at - i));
      if (bits != 0) return i + __builtin_ctz(bits);
      if (i == size - 16) return size;
    }
  }
#endif
  for (qsizetype i = from; i < size; ++i) {
    if (data[i] == byte) return i;
  }
  return size;
}

// StripTags on the bytes themselves; `out` must hold size + 1 bytes (each run
// gains one blank, and every closed tag drops at least two bytes). Returns
// the length written.
qsizetype StripBytes(const unsigned char* data, qsizetype size, char* out) {
  char* const start = out;
  qsizetype at = 0;
  while (at < size) {
    const qsizetype open = FindByte(data, at, size, '<');
    *out++ = ' ';
    std::memcpy(out, data + at, open - at);
    out += open - at;
    if (open == size) break;
    const qsizetype closing = FindByte(data, open + 1, size, '>');
    if (closing == size) break;  // an unclosed tag swallows the rest
    at = closing + 1;
  }
  return out - start;
}

// Strips `cell` into `out` (room for size + 1 bytes) when the bytes give the
// same result as the wide form: returns the length, or -1 when the cell must
// go through StripTags of its wide form.
//
// In UTF-8 an ASCII byte is always a character of its own and every other
// byte decodes to a unit outside ASCII, so the tags are where the bytes say;
// runs of whole characters come back unchanged. A single-byte page is taken
// byte for byte only when the whole cell is ASCII.
qsizetype StripByBytes(const CodePage& page, QByteArrayView cell, char* out) {
  const auto* data = reinterpret_cast<const unsigned char*>(cell.data());
  if (page.kind() == CodePage::Kind::kUtf8) {
    const qsizetype length = StripBytes(data, cell.size(), out);
    return KeepsUtf8(reinterpret_cast<const unsigned char*>(out), length)
               ? length
               : -1;
  }
  if (page.ascii_compatible() && AllAscii(data, cell.size())) {
    return StripBytes(data, cell.size(), out);
  }
  return -1;
}

// Storage for stripped cells that are only an intermediate. What an
// enormous cell needed is given back on the next ordinary one.
char* Scratch(qsizetype size) {
  constexpr qsizetype kUsual = 64 * 1024;
  thread_local std::unique_ptr<char[]> buffer;
  thread_local qsizetype capacity = 0;
  if (size <= capacity && (size > kUsual || capacity <= kUsual)) [[likely]] {
    return buffer.get();
  }
  capacity = std::max(size, std::min(2 * capacity, kUsual));
  buffer.reset(new char[capacity]);  // no need to clear it
  return buffer.get();
}

}  // namespace

void StripCellTagsInto(QByteArrayView cell, QByteArray* out) {
  const CodePage& page = CodePage::System();
  out->resize(cell.size() + 1);
  const qsizetype length = StripByBytes(page, cell, out->data());
  if (length >= 0) {
    out->truncate(length);
  } else {
    *out = StripTags(page.ToWide(cell));
  }
}

QByteArrayView StripCellTagsForNow(QByteArrayView cell) {
  thread_local QByteArray stripped;
  StripCellTagsInto(cell, &stripped);
  return stripped;
}

QByteArray StripCellTags(QByteArrayView cell) {
  QByteArray result;
  StripCellTagsInto(cell, &result);
  return result;
}

namespace {

// A cell without tags strips to a blank and itself; trimmed, just itself.
// True when that may be taken from the bytes as they are.
bool IsPlainCell(const CodePage& page, QByteArrayView cell) {
  // A longer cell goes through the stripping, which gives a plain one the
  // same text.
  const auto* data = reinterpret_cast<const unsigned char*>(cell.data());
  if (cell.size() > 32 || HasByte(data, cell.size(), '<')) return false;
  if (page.kind() == CodePage::Kind::kUtf8) return KeepsUtf8(data, cell.size());
  return page.ascii_compatible() && AllAscii(data, cell.size());
}

QByteArrayView CutBeforeStop(QByteArrayView text, char stop) {
  if (stop != '\0') {
    const qsizetype at = text.indexOf(stop);
    if (at >= 0) return text.first(at);
  }
  return text;
}

}  // namespace

namespace {

// TrimText(StripCellTags(cell)) cut before its first `stop` byte, as a view
// into the cell, into scratch storage or into *held.
QByteArrayView CellView(const CodePage& page, QByteArrayView cell, char stop,
                        QByteArray* held) {
  if (IsPlainCell(page, cell)) return TrimView(CutBeforeStop(cell, stop));
  char* buffer = Scratch(cell.size() + 1);
  const qsizetype length = StripByBytes(page, cell, buffer);
  if (length >= 0) {
    return TrimView(CutBeforeStop(QByteArrayView(buffer, length), stop));
  }
  *held = StripTags(page.ToWide(cell));
  return TrimView(CutBeforeStop(*held, stop));
}

}  // namespace

QString CellText(QByteArrayView cell, char stop) {
  const CodePage& page = CodePage::System();
  QByteArray held;
  return page.ToWide(CellView(page, cell, stop, &held));
}

void CellBytesInto(QByteArrayView cell, char stop, QByteArray* out) {
  QByteArray held;
  AssignBytes(out, CellView(CodePage::System(), cell, stop, &held));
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

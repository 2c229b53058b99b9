#include "parse/html_text.h"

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

QByteArray NextTable(QByteArray& text) {
  return HtmlReaders<FastCut>::NextTable(text);
}

QByteArray NextOuterTable(QByteArray& text) {
  return HtmlReaders<FastCut>::NextOuterTable(text);
}

QByteArray NextRow(QByteArray& text) {
  return HtmlReaders<FastCut>::NextRow(text);
}

QByteArray NextCell(QByteArray& text) {
  return HtmlReaders<FastCut>::NextCell(text);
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

QByteArray StripCellTags(const QByteArray& cell) {
  const CodePage& page = CodePage::System();
  const auto* data = reinterpret_cast<const unsigned char*>(cell.constData());
  const qsizetype size = cell.size();
  bool ascii = page.ascii_compatible();
  for (qsizetype i = 0; i < size && ascii; ++i) ascii = data[i] < 0x80;
  if (!ascii) return StripTags(page.ToWide(cell));
  // Byte for byte the same as the wide form: every byte is one character.
  QByteArray result;
  result.reserve(size + 8);
  qsizetype at = 0;
  while (at < size) {
    const qsizetype open = cell.indexOf('<', at);
    result.append(' ');
    if (open < 0) {
      result.append(cell.constData() + at, size - at);
      break;
    }
    result.append(cell.constData() + at, open - at);
    const qsizetype close = cell.indexOf('>', open + 1);
    if (close < 0) break;
    at = close + 1;
  }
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

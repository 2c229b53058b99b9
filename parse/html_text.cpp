#include "parse/html_text.h"

#include <algorithm>
#include <cstring>

#include "common/code_page.h"
#include "parse/folded_search.h"

namespace albumhound {

QByteArrayView TextCuts::Cut(QByteArrayView pattern) {
  for (const auto& [missing, from] : missing_) {
    if (missing == pattern && at_ >= from) return QByteArrayView();
  }
  const QByteArrayView rest = text_.sliced(at_);
  const ByteMatch match = FindFolded(rest, pattern);
  if (match.begin < 0) {
    missing_.emplace_back(pattern.toByteArray(), at_);
    return QByteArrayView();
  }
  at_ += match.end;
  return rest.first(match.begin);
}

QByteArrayView NextTable(TextCuts& text) {
  text.Cut("<TABLE");
  text.Cut(">");
  return text.Cut("</TABLE>");
}

QByteArray NextOuterTable(TextCuts& text) {
  text.Cut("<TABLE");
  text.Cut(">");
  QByteArray table = text.Cut("</TABLE>").toByteArray();
  table.append(text.Cut("</TABLE>"));
  return table;
}

QByteArrayView NextRow(TextCuts& text) {
  text.Cut("<TR");
  text.Cut(">");
  return text.Cut("</TR>");
}

QByteArrayView NextCellMarkup(TextCuts& text) {
  text.Cut("<TD");
  text.Cut(">");
  return text.Cut("</TD>");
}

QByteArray NextCell(TextCuts& text) {
  return StripCellTags(NextCellMarkup(text));
}

QByteArray StripTags(const QString& fragment) {
  const CodePage& page = CodePage::System();
  QByteArray result;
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

bool IsAscii(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// Whether decoding keeps every byte: no byte of the text is a bad one.
bool IsWholeUtf8(QByteArrayView text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (qsizetype i = 0; i < text.size();) {
    char32_t code_point;
    const int length = DecodeUtf8At(data, i, text.size(), &code_point);
    if (code_point == 0xFFFD && length == 1) return false;
    i += length;
  }
  return true;
}

// StripTags on the bytes themselves.
QByteArray StripBytes(QByteArrayView cell) {
  QByteArray result;
  result.reserve(cell.size() + 1);
  const char* at = cell.data();
  const char* const end = at + cell.size();
  while (at < end) {
    const auto* open = static_cast<const char*>(std::memchr(at, '<', end - at));
    result.append(' ');
    result.append(at, (open != nullptr ? open : end) - at);
    if (open == nullptr) break;
    const auto* close =
        static_cast<const char*>(std::memchr(open + 1, '>', end - open - 1));
    if (close == nullptr) break;  // an unclosed tag swallows the rest
    at = close + 1;
  }
  return result;
}

}  // namespace

QByteArray StripCellTags(QByteArrayView cell) {
  // In UTF-8 an ASCII byte is always a character of its own, so the tags are
  // where the bytes say; runs of whole characters come back from the wide
  // form unchanged, and only a run with bad bytes differs. In a single-byte
  // page ASCII text converts byte for byte.
  const CodePage& page = CodePage::System();
  if (page.kind() == CodePage::Kind::kUtf8) {
    QByteArray stripped = StripBytes(cell);
    if (IsWholeUtf8(stripped)) return stripped;
  } else if (page.kind() == CodePage::Kind::kSingleByte &&
             page.ascii_compatible() && IsAscii(cell)) {
    return StripBytes(cell);
  }
  return StripTags(page.ToWide(cell));
}

QByteArrayView TrimView(QByteArrayView text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.isEmpty() && blank(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && blank(text.back())) text.chop(1);
  return text;
}

QByteArray TrimText(const QByteArray& text) {
  const QByteArrayView trimmed = TrimView(text);
  if (trimmed.size() == text.size()) return text;
  return trimmed.toByteArray();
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

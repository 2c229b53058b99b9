/*
 * Finds the first match regardless of case by turning the whole text into folded UTF-16 units,
 * each tagged with the bytes of its character, and trying every start position. The result is a
 * byte range in the original text.
 */
#include "support/reference_match.h"

#include <QString>
#include <vector>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound::testing {

ByteMatch ReferenceFind(const QByteArray& text, const QByteArray& pattern) {
  // One folded unit and the bytes of the character it came from.
  struct Unit {
    char16_t folded;
    qsizetype begin;
    qsizetype end;
  };
  const CodePage& page = CodePage::System();
  const auto* data = reinterpret_cast<const unsigned char*>(text.constData());
  std::vector<Unit> units;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype length = 1;
    QString wide;
    if (page.kind() == CodePage::Kind::kUtf8) {
      char32_t cp;
      length = DecodeUtf8At(data, i, text.size(), &cp);
      wide = QString::fromUcs4(&cp, 1);
    } else {
      wide = page.ToWide(text.sliced(i, 1));
    }
    // A character outside the BMP gives two units with the same range: four bytes at offset 3 give
    // 3 to 7 twice.
    for (QChar c : wide)
      units.push_back({FoldUnit(c.unicode()), i, i + length});
    i += length;
  }
  const QString folded = FoldCase(page.ToWide(pattern));
  if (folded.isEmpty()) return {0, 0};
  // Written as a sum because units.size() - folded.size() would wrap around for a pattern longer
  // than the text.
  for (size_t s = 0; s + folded.size() <= units.size(); ++s) {
    bool same = true;
    for (qsizetype k = 0; k < folded.size() && same; ++k) {
      same = units[s + k].folded == folded[k].unicode();
    }
    if (same) return {units[s].begin, units[s + folded.size() - 1].end};
  }
  return {};
}

}  // namespace albumhound::testing

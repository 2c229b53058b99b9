#ifndef ALBUMHOUND_PARSE_HTML_TEXT_H_
#define ALBUMHOUND_PARSE_HTML_TEXT_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>
#include <vector>

namespace albumhound {

// The consuming text toolkit for result pages. Texts are 8-bit text in the
// system code page; the in/out argument keeps what follows the part taken.
// Patterns match case-insensitively (as FoldCase on the wide form of both
// would), and every result is an exact byte slice of the text, whatever the
// code page.

// A text taken from the front by cuts, without copying. A cut that finds
// nothing is remembered: the pattern cannot occur later on either, so a
// later cut for it answers at once instead of searching the rest again.
// That keeps a reader linear however often the page lacks what it expects.
class TextCuts {
 public:
  explicit TextCuts(QByteArrayView text) : text_(text) {}

  // CutBefore on the rest: the part before the first match, the rest then
  // starting after it; without a match an empty part and the rest as it was.
  QByteArrayView Cut(QByteArrayView pattern);
  QByteArrayView rest() const { return text_.sliced(at_); }
  // How many bytes the cuts have taken from the front.
  qsizetype taken() const { return at_; }

 private:
  QByteArrayView text_;
  qsizetype at_ = 0;
  // Patterns with the position from which they are known to be missing.
  std::vector<std::pair<QByteArray, qsizetype>> missing_;
};

// The element readers on a text being cut: raw content of the next table,
// of the next table that holds one inner table (read through two
// "</TABLE>", the inner closing tag left out), and of the next row.
QByteArrayView NextTable(TextCuts& text);
QByteArray NextOuterTable(TextCuts& text);
QByteArrayView NextRow(TextCuts& text);
// The raw content of the next cell, and its plain text (see StripTags).
QByteArrayView NextCellMarkup(TextCuts& text);
QByteArray NextCell(TextCuts& text);

// The fragment's text runs, each preceded by one blank; tags are dropped and
// nothing is decoded. Empty only for an empty fragment.
QByteArray StripTags(const QString& fragment);
// StripTags of the cell's wide form, taken from the bytes where they give the
// same text.
QByteArray StripCellTags(QByteArrayView cell);
// Without leading and trailing bytes of code 32 or less.
QByteArray TrimText(const QByteArray& text);
QByteArrayView TrimView(QByteArrayView text);
// The text before the first byte that is one of `separators`; `text` keeps
// what follows that byte. Without one: the whole text, and `text` empties.
QByteArray SplitFirst(QByteArray& text, const QByteArray& separators);
// a-z changed to A-Z, every other byte unchanged.
QByteArray UpperAscii(const QByteArray& text);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_HTML_TEXT_H_

#ifndef ALBUMHOUND_PARSE_HTML_TEXT_H_
#define ALBUMHOUND_PARSE_HTML_TEXT_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace albumhound {

// The consuming text toolkit for result pages. Texts are 8-bit text in the
// system code page; the in/out argument keeps what follows the part taken.
// Patterns match case-insensitively (FoldCase on the wide form of both), and
// every result is an exact byte slice of the text, whatever the code page.

// The text before the first occurrence of `pattern`; `text` keeps what
// follows it. Without an occurrence: empty, and `text` is left unchanged.
QByteArray CutBefore(QByteArray& text, const QByteArray& pattern);

// CutBefore without building the part before the match, for callers that
// drop it.
void DropThrough(QByteArray& text, const QByteArray& pattern);

// The raw content of the next <TABLE ...>...</TABLE>.
QByteArray NextTable(QByteArray& text);
// The next table that holds one inner table, read through two "</TABLE>";
// the inner closing tag is left out of the result.
QByteArray NextOuterTable(QByteArray& text);
// The raw content of the next <TR ...>...</TR>.
QByteArray NextRow(QByteArray& text);
// The plain text of the next <TD ...>...</TD> (see StripTags).
QByteArray NextCell(QByteArray& text);

// The fragment's text runs, each preceded by one blank; tags are dropped and
// nothing is decoded. Empty only for an empty fragment.
QByteArray StripTags(const QString& fragment);
// StripTags of the cell's wide form, without the round trip when the cell is
// plain ASCII.
QByteArray StripCellTags(QByteArrayView cell);
// Without leading and trailing bytes of code 32 or less.
QByteArray TrimText(const QByteArray& text);
// The text before the first byte that is one of `separators`; `text` keeps
// what follows that byte. Without one: the whole text, and `text` empties.
QByteArray SplitFirst(QByteArray& text, const QByteArray& separators);
// a-z changed to A-Z, every other byte unchanged.
QByteArray UpperAscii(const QByteArray& text);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_HTML_TEXT_H_

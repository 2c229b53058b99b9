#ifndef ALBUMHOUND_COMMON_TEXT_H_
#define ALBUMHOUND_COMMON_TEXT_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace albumhound {

// Reads an optional "+" or "-" and the decimal digits that follow, up to the
// first other byte. Never fails: no digits read as 0, nothing is skipped, and a
// value beyond the 32-bit range is clamped to it.
int TextToInt(const QByteArray& text);
int TextToInt(QByteArrayView text);
// For a literal, which both forms above would take.
inline int TextToInt(const char* text) {
  return TextToInt(QByteArrayView(text));
}
// TextToInt of the text in the system code page, read without converting
// it: a sign and digits are the same ASCII bytes in every code page, and no
// other character converts to one.
int WideTextToInt(QStringView text);

// Letter-case fold for case-insensitive comparison: every UTF-16 unit is mapped
// to exactly one unit (simple upper-case mapping), so the result has the length
// of the input and positions carry over.
QString FoldCase(const QString& text);
char16_t FoldUnit(char16_t unit);

// *out = bytes, in the room *out already has when it is its own: no
// allocation when that room suffices. `bytes` must not point into *out.
void AssignBytes(QByteArray* out, QByteArrayView bytes);

}  // namespace albumhound

#endif  // ALBUMHOUND_COMMON_TEXT_H_

/*
 * Lets GoogleTest print a QString as quoted UTF-8 and a QByteArray as quoted ASCII with hex
 * escapes.
 */
#ifndef ALBUMHOUND_TESTS_SUPPORT_QT_PRINTERS_H_
#define ALBUMHOUND_TESTS_SUPPORT_QT_PRINTERS_H_

#include <QByteArray>
#include <QString>
#include <ostream>

// Readable failure messages for Qt strings (found by argument lookup).
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toUtf8().constData() << '"';
}

inline void PrintTo(const QByteArray& text, std::ostream* os) {
  *os << '"';
  for (char c : text) {
    // A negative char would give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped as well (\x5c), so a printed \x always begins an escape.
    if (byte >= 32 && byte < 127 && c != '\\') {
      *os << c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
  *os << '"';
}

#endif  // ALBUMHOUND_TESTS_SUPPORT_QT_PRINTERS_H_

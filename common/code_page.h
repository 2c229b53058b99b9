#ifndef ALBUMHOUND_COMMON_CODE_PAGE_H_
#define ALBUMHOUND_COMMON_CODE_PAGE_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <memory>

namespace albumhound {

// The system code page: how 8-bit text (pages, file lines, settings values)
// maps to wide text. On Linux it is the locale's character set, UTF-8 for
// UTF-8 locales and for the C/POSIX locale.
class CodePage {
 public:
  enum class Kind {
    kUtf8,        // decoded by hand: one U+FFFD per byte of a bad sequence
    kSingleByte,  // one byte is one UTF-16 unit, through a table
    kMultiByte,   // anything else, through QStringDecoder
  };

  // The code page in force. The reference stays valid for the whole run.
  static const CodePage& System() {
    const CodePage* page = current_.load(std::memory_order_acquire);
    return page != nullptr ? *page : FirstSystem();
  }

  const QByteArray& name() const { return name_; }
  Kind kind() const { return kind_; }
  // For kSingleByte: the wide unit of one byte.
  char16_t ByteToUnit(unsigned char byte) const { return to_unit_[byte]; }
  // Whether bytes below 0x80 are ASCII characters on their own, so that text
  // made only of them converts byte for byte.
  bool ascii_compatible() const { return ascii_compatible_; }

  QString ToWide(QByteArrayView text) const;
  // *out = ToWide(text), in the room *out already has when it is its own.
  void ToWideInto(QByteArrayView text, QString* out) const;
  // A character the page cannot hold becomes one "?" (a surrogate pair is
  // one character).
  QByteArray ToAnsi(QStringView text) const;

  explicit CodePage(const QByteArray& name);

 private:
  friend void SetCodePageForTesting(const QByteArray& name);
  static const CodePage& FirstSystem();
  static std::atomic<const CodePage*> current_;

  QByteArray name_;
  Kind kind_ = Kind::kUtf8;
  bool ascii_compatible_ = true;
  std::array<char16_t, 256> to_unit_{};
  // For kSingleByte: byte of each BMP unit, 0 where the table has none (the
  // encoder then decides, also for NUL itself).
  std::unique_ptr<std::array<unsigned char, 65536>> to_byte_;
};

// The charset name the locale asks for ("UTF-8", "windows-1251", ...).
QByteArray LocaleCodePageName();

// Test-only: makes `name` the system code page; an empty name restores the
// locale's. Not thread-safe: call it only while no other thread converts.
void SetCodePageForTesting(const QByteArray& name);

// Conversions between 8-bit and wide text, always in the system code page.
QString ToWide(const QByteArray& text);
QByteArray ToAnsi(const QString& text);

// Appends one decoded UTF-8 sequence starting at `data[i]`, returns its length
// in bytes (a bad byte counts 1 and yields U+FFFD). `end` bounds the read.
int DecodeUtf8At(const unsigned char* data, qsizetype i, qsizetype end,
                 char32_t* code_point);

}  // namespace albumhound

#endif  // ALBUMHOUND_COMMON_CODE_PAGE_H_

#include "common/code_page.h"

#include <langinfo.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <atomic>
#include <clocale>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "common/byte_words.h"

namespace albumhound {
namespace {

std::mutex g_code_page_mutex;

// Every page made, by name; guarded by g_code_page_mutex. Pages live as long
// as the process, so that references handed out stay valid, and a name asked
// for again gets the same page.
const CodePage& PageNamed(const QByteArray& name) {
  static std::map<QByteArray, std::unique_ptr<CodePage>> pages;
  std::unique_ptr<CodePage>& page = pages[name];
  if (!page) page = std::make_unique<CodePage>(name);
  return *page;
}

bool IsUtf8Name(const QByteArray& name) {
  const QByteArray lower = name.toLower();
  return lower == "utf-8" || lower == "utf8";
}

}  // namespace

QByteArray LocaleCodePageName() {
  // The C library's view of LC_CTYPE, without changing the process locale.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  QByteArray name;
  if (loc != static_cast<locale_t>(0)) {
    name = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
  }
  // The C/POSIX locale reports plain ASCII; it counts as UTF-8 here.
  if (name.isEmpty() || name == "ANSI_X3.4-1968" || name == "ASCII" ||
      name == "US-ASCII") {
    return "UTF-8";
  }
  if (!QStringDecoder(name.constData()).isValid()) return "UTF-8";
  return name;
}

CodePage::CodePage(const QByteArray& name) : name_(name) {
  if (IsUtf8Name(name)) {
    kind_ = Kind::kUtf8;
    name_ = "UTF-8";
    return;
  }
  // A code page is single-byte when every byte on its own decodes to one unit.
  bool single = true;
  for (int b = 0; b < 256 && single; ++b) {
    QStringDecoder decoder(name.constData());
    const char byte = static_cast<char>(b);
    const QString unit = decoder(QByteArrayView(&byte, 1));
    if (unit.size() != 1 || decoder.hasError()) {
      // An undefined byte of a single-byte page still becomes one U+FFFD.
      single = unit.size() == 1 && unit[0] == QChar::ReplacementCharacter;
    }
    if (single) to_unit_[b] = unit[0].unicode();
  }
  if (!single) {
    // Multi-byte pages such as Shift_JIS reuse ASCII bytes inside characters.
    kind_ = Kind::kMultiByte;
    ascii_compatible_ = false;
    return;
  }
  for (int b = 0; b < 0x80; ++b) {
    if (to_unit_[b] != b) ascii_compatible_ = false;
  }
  kind_ = Kind::kSingleByte;
  to_byte_ = std::make_unique<std::array<unsigned char, 65536>>();
  to_byte_->fill(0);
  for (int b = 255; b > 0; --b) {
    if (to_unit_[b] != QChar::ReplacementCharacter) {
      (*to_byte_)[to_unit_[b]] = static_cast<unsigned char>(b);
    }
  }
}

std::atomic<const CodePage*> CodePage::current_{nullptr};

const CodePage& CodePage::FirstSystem() {
  std::lock_guard<std::mutex> lock(g_code_page_mutex);
  const CodePage* page = current_.load(std::memory_order_relaxed);
  if (page == nullptr) {
    page = &PageNamed(LocaleCodePageName());
    current_.store(page, std::memory_order_release);
  }
  return *page;
}

void SetCodePageForTesting(const QByteArray& name) {
  std::lock_guard<std::mutex> lock(g_code_page_mutex);
  CodePage::current_.store(
      &PageNamed(name.isEmpty() ? LocaleCodePageName() : name),
      std::memory_order_release);
}

int DecodeUtf8At(const unsigned char* data, qsizetype i, qsizetype end,
                 char32_t* code_point) {
  const unsigned char lead = data[i];
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  int length;
  char32_t value;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    *code_point = 0xFFFD;
    return 1;
  }
  if (end - i < length) {
    *code_point = 0xFFFD;
    return 1;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = data[i + k];
    if ((next & 0xC0) != 0x80) {
      *code_point = 0xFFFD;
      return 1;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    *code_point = 0xFFFD;
    return 1;
  }
  *code_point = value;
  return length;
}

QString CodePage::ToWide(QByteArrayView text) const {
  QString result;
  ToWideInto(text, &result);
  return result;
}

void CodePage::ToWideInto(QByteArrayView text, QString* out) const {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype size = text.size();
  switch (kind_) {
    case Kind::kUtf8: {
      // At most one unit per byte: four bytes give two units.
      out->resize(size);
      char16_t* begin = reinterpret_cast<char16_t*>(out->data());
      if (AllAscii(data, size)) {
        for (qsizetype i = 0; i < size; ++i) begin[i] = data[i];
        return;
      }
      qsizetype ascii = 0;
      while (data[ascii] < 0x80) ++ascii;
      char16_t* at = begin;
      for (qsizetype i = 0; i < ascii; ++i) *at++ = data[i];
      for (qsizetype i = ascii; i < size;) {
        char32_t cp;
        i += DecodeUtf8At(data, i, size, &cp);
        if (cp < 0x10000) {
          *at++ = static_cast<char16_t>(cp);
        } else {
          *at++ = QChar::highSurrogate(cp);
          *at++ = QChar::lowSurrogate(cp);
        }
      }
      out->truncate(at - begin);
      return;
    }
    case Kind::kSingleByte: {
      out->resize(size);
      char16_t* at = reinterpret_cast<char16_t*>(out->data());
      for (qsizetype i = 0; i < size; ++i) at[i] = to_unit_[data[i]];
      return;
    }
    case Kind::kMultiByte:
      break;
  }
  QStringDecoder decoder(name_.constData());
  *out = decoder(text);
}

namespace {

// The encoders' own substitutes differ from page to page (0x1A, 0xFC 0xFC,
// 0xAF 0xFE, ...); the platform's conversion gives "?" for each character a
// page lacks, and so does this. Only a text that failed as a whole is tried
// character by character; the "?"s then replace the characters in the text,
// which is converted once more as a whole, so that a stateful page
// (ISO-2022-JP) shifts back before each of them.
QByteArray EncodeWithQuestionMarks(const QByteArray& name, QStringView text) {
  // Stateless: a lone surrogate at the end is an error, not half a
  // character kept for a next call.
  constexpr auto kFlags = QStringConverter::Flag::Stateless;
  // An encoder's error stays set, so each try gets an encoder of its own.
  auto converts = [&](QStringView piece) {
    QStringEncoder encoder(name.constData(), kFlags);
    const QByteArray bytes = encoder(piece);  // converts only when taken
    return !encoder.hasError();
  };
  QStringEncoder encoder(name.constData(), kFlags);
  QByteArray whole = encoder(text);
  if (!encoder.hasError()) return whole;
  QString replaced;
  replaced.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const bool pair = i + 1 < text.size() && text[i].isHighSurrogate() &&
                      text[i + 1].isLowSurrogate();
    const QStringView character = text.sliced(i, pair ? 2 : 1);
    if (converts(character)) {
      replaced += character;
    } else {
      replaced += u'?';
    }
    i += character.size();
  }
  QStringEncoder final_encoder(name.constData(), kFlags);
  return final_encoder(replaced);
}

}  // namespace

QByteArray CodePage::ToAnsi(QStringView text) const {
  if (kind_ == Kind::kUtf8) return text.toUtf8();
  if (kind_ == Kind::kSingleByte) {
    QByteArray result(text.size(), Qt::Uninitialized);
    bool complete = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i].unicode();
      const unsigned char byte = (*to_byte_)[unit];
      if (byte == 0 && unit != 0) {
        complete = false;
        break;
      }
      result[i] = static_cast<char>(byte);
    }
    if (complete) return result;
  }
  return EncodeWithQuestionMarks(name_, text);
}

QString ToWide(const QByteArray& text) {
  return CodePage::System().ToWide(text);
}

QByteArray ToAnsi(const QString& text) {
  return CodePage::System().ToAnsi(text);
}

}  // namespace albumhound

/*
 * Reads leading integers from byte or UTF-16 text and folds letter case unit by unit. The number
 * readers share one template, which needs only size() and indexing. Both folding functions look up
 * one 65536-entry table, built on first use and kept for the run.
 */
#include "common/text.h"

#include <QChar>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace albumhound {
namespace {

using FoldTable = std::array<char16_t, 65536>;

const FoldTable& Folds() {
  // A local static is initialised once even when threads race here; afterwards the table is only
  // read.
  static const std::unique_ptr<FoldTable> table = [] {
    auto t = std::make_unique<FoldTable>();
    for (int u = 0; u < 65536; ++u) {
      // Surrogates are left alone: a unit never changes its meaning.
      (*t)[u] = QChar::isSurrogate(char16_t(u))
                    ? char16_t(u)
                    : char16_t(QChar::toUpper(char16_t(u)));
    }
    return t;
  }();
  return *table;
}

}  // namespace

int TextToInt(const QByteArray& text) {
  return TextToInt(QByteArrayView(text));
}

namespace {

// TextToInt over any text whose sign and digits are ASCII units.
template <typename Text>
int LeadingNumber(const Text& text) {
  const qsizetype size = static_cast<qsizetype>(text.size());
  qsizetype i = 0;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits past the limit are consumed but not added, so value stays at most 21474836489:
    // 99999999999 stops at 9999999999, then clamps.
    if (value <= static_cast<long long>(INT_MAX) + 1)
      value = value * 10 + (text[i] - '0');
  }
  // Negated while still 64-bit, so -2147483648 comes out exactly.
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

int TextToInt(QByteArrayView text) { return LeadingNumber(text); }

int WideTextToInt(QStringView text) {
  return LeadingNumber(std::u16string_view(
      reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

char16_t FoldUnit(char16_t unit) { return Folds()[unit]; }

QString FoldCase(const QString& text) {
  const FoldTable& folds = Folds();
  QString result(text.size(), Qt::Uninitialized);
  const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = folds[in[i]];
  return result;
}

void AssignBytes(QByteArray* out, QByteArrayView bytes) {
  out->resize(bytes.size());
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!bytes.isEmpty()) std::memcpy(out->data(), bytes.data(), bytes.size());
}

}  // namespace albumhound

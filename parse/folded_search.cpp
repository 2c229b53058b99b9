#include "parse/folded_search.h"

#include <QStringDecoder>
#include <array>
#include <vector>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound {
namespace {

// A pattern prepared for one code page: its folded units, the KMP failure
// function and, for the skip loop, which bytes can begin its first unit.
struct CompiledPattern {
  QByteArray bytes;
  const CodePage* page = nullptr;
  std::vector<char16_t> units;
  std::vector<int> failure;
  std::array<bool, 256> may_start{};
  std::array<char16_t, 256> byte_units{};  // folded unit of a lone byte
};

void Compile(const QByteArray& pattern, const CodePage& page,
             CompiledPattern* out) {
  out->bytes = pattern;
  out->page = &page;
  const QString wide = FoldCase(page.ToWide(pattern));
  out->units.assign(wide.utf16(), wide.utf16() + wide.size());
  const int m = static_cast<int>(out->units.size());
  out->failure.assign(m, 0);
  for (int q = 1, k = 0; q < m; ++q) {
    while (k > 0 && out->units[k] != out->units[q]) k = out->failure[k - 1];
    if (out->units[k] == out->units[q]) ++k;
    out->failure[q] = k;
  }
  for (int b = 0; b < 256; ++b) {
    char16_t unit = 0xFFFD;
    if (page.kind() == CodePage::Kind::kSingleByte) {
      unit = FoldUnit(page.ByteToUnit(static_cast<unsigned char>(b)));
    } else if (b < 0x80) {
      unit = FoldUnit(static_cast<char16_t>(b));
    }
    out->byte_units[b] = unit;
    // In UTF-8 any lead byte may begin a character that folds to anything.
    out->may_start[b] =
        m > 0 && (unit == out->units[0] ||
                  (page.kind() == CodePage::Kind::kUtf8 && b >= 0x80));
  }
}

const CompiledPattern& Lookup(const QByteArray& pattern) {
  // The readers use a handful of patterns over and over; compiling one costs
  // more than most searches.
  constexpr int kSlots = 16;
  thread_local std::array<CompiledPattern, kSlots> cache;
  thread_local int next_slot = 0;
  const CodePage& page = CodePage::System();
  for (const CompiledPattern& entry : cache) {
    if (entry.page == &page && entry.bytes == pattern) return entry;
  }
  CompiledPattern& slot = cache[next_slot];
  next_slot = (next_slot + 1) % kSlots;
  Compile(pattern, page, &slot);
  return slot;
}

// Feeds folded units with the byte range of their character to a KMP matcher.
class Matcher {
 public:
  explicit Matcher(const CompiledPattern& p)
      : p_(p), m_(static_cast<int>(p.units.size())), starts_(m_) {}

  int state() const { return q_; }

  // Returns true once the last unit of an occurrence has been fed.
  bool Feed(char16_t unit, qsizetype char_begin) {
    starts_[count_ % m_] = char_begin;
    ++count_;
    const std::vector<char16_t>& units = p_.units;
    if (q_ == m_) q_ = p_.failure[q_ - 1];
    while (q_ > 0 && units[q_] != unit) q_ = p_.failure[q_ - 1];
    if (units[q_] == unit) ++q_;
    return q_ == m_;
  }

  // Byte where the occurrence that just completed begins.
  qsizetype MatchBegin() const { return starts_[(count_ - m_) % m_]; }

 private:
  const CompiledPattern& p_;
  int m_;
  int q_ = 0;
  // Begin byte of the last m units fed, indexed by unit count modulo m.
  std::vector<qsizetype> starts_;
  qsizetype count_ = 0;
};

ByteMatch Found(const Matcher& matcher, qsizetype end) {
  return ByteMatch{matcher.MatchBegin(), end};
}

ByteMatch FindUtf8OrSingle(QByteArrayView text, const CompiledPattern& p) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const bool utf8 = p.page->kind() == CodePage::Kind::kUtf8;
  Matcher matcher(p);
  qsizetype i = 0;
  while (i < n) {
    if (matcher.state() == 0) {
      while (i < n && !p.may_start[data[i]]) ++i;
      if (i == n) break;
    }
    const unsigned char byte = data[i];
    if (!utf8 || byte < 0x80) {
      if (matcher.Feed(p.byte_units[byte], i)) return Found(matcher, i + 1);
      ++i;
      continue;
    }
    char32_t cp;
    const int length = DecodeUtf8At(data, i, n, &cp);
    if (cp < 0x10000) {
      if (matcher.Feed(FoldUnit(static_cast<char16_t>(cp)), i)) {
        return Found(matcher, i + length);
      }
    } else if (matcher.Feed(QChar::highSurrogate(cp), i) ||
               matcher.Feed(QChar::lowSurrogate(cp), i)) {
      return Found(matcher, i + length);
    }
    i += length;
  }
  return ByteMatch{};
}

ByteMatch FindMultiByte(QByteArrayView text, const CompiledPattern& p) {
  // A stateful decoder fed one byte at a time tells where each character ends.
  QStringDecoder decoder(p.page->name().constData());
  Matcher matcher(p);
  qsizetype char_begin = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QString units = decoder(text.sliced(i, 1));
    if (units.isEmpty()) continue;
    for (QChar unit : units) {
      if (matcher.Feed(FoldUnit(unit.unicode()), char_begin)) {
        return Found(matcher, i + 1);
      }
    }
    char_begin = i + 1;
  }
  return ByteMatch{};
}

}  // namespace

ByteMatch FindFolded(QByteArrayView text, const QByteArray& pattern) {
  const CompiledPattern& p = Lookup(pattern);
  if (p.units.empty()) return ByteMatch{0, 0};
  if (p.page->kind() == CodePage::Kind::kMultiByte) {
    return FindMultiByte(text, p);
  }
  return FindUtf8OrSingle(text, p);
}

}  // namespace albumhound

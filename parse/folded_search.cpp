#include "parse/folded_search.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "common/code_page.h"
#include "common/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace albumhound {

// A pattern prepared for one code page: its folded units, the KMP failure
// function and, for the skip loop, which bytes can begin its first unit.
struct CompiledPattern {
  QByteArray bytes;
  const CodePage* page = nullptr;
  std::vector<char16_t> units;
  std::vector<int> failure;
  std::array<bool, 256> may_start{};
  std::array<char16_t, 256> byte_units{};  // folded unit of a lone byte
  int only_start = -1;  // the one byte that may start a match, if just one
  // Bytes that the first `prefix` units must be, one or two each (letter
  // case), when each of those units can come only from an ASCII byte.
  int prefix = 0;
  std::array<std::array<unsigned char, 2>, 3> prefix_bytes{};
};

namespace {

// Up to this many units a pattern is tried at each possible start; longer ones
// go through the KMP matcher, which never looks at a byte twice.
constexpr size_t kShortPattern = 32;

// Every unit from 0x80 up with its folded form, sorted by the folded form:
// which characters outside ASCII fold to a given unit.
const std::vector<std::pair<char16_t, char16_t>>& FoldPreimages() {
  static const std::vector<std::pair<char16_t, char16_t>> preimages = [] {
    std::vector<std::pair<char16_t, char16_t>> list;
    for (int u = 0x80; u < 0x10000; ++u) {
      list.emplace_back(FoldUnit(char16_t(u)), char16_t(u));
    }
    std::sort(list.begin(), list.end());
    return list;
  }();
  return preimages;
}

// Marks the UTF-8 lead bytes of every character whose fold is `unit`.
void MarkUtf8Leads(char16_t unit, std::array<bool, 256>* may_start) {
  if (unit == 0xFFFD || QChar::isSurrogate(unit)) {
    // Bad bytes and four-byte characters: any byte from 0x80 up may begin
    // one; the search then walks such bytes character by character.
    for (int b = 0x80; b < 256; ++b) (*may_start)[b] = true;
    return;
  }
  const auto& list = FoldPreimages();
  auto range = std::equal_range(
      list.begin(), list.end(), std::make_pair(unit, char16_t(0)),
      [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto it = range.first; it != range.second; ++it) {
    const char16_t u = it->second;
    (*may_start)[u < 0x800 ? 0xC0 | (u >> 6) : 0xE0 | (u >> 12)] = true;
  }
}

void Compile(const QByteArray& pattern, const CodePage& page,
             CompiledPattern* out) {
  // A deep copy: the caller's bytes may be raw data that goes away.
  out->bytes = QByteArray(pattern.constData(), pattern.size());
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
    out->may_start[b] =
        m > 0 && (page.kind() == CodePage::Kind::kSingleByte || b < 0x80) &&
        unit == out->units[0];
  }
  if (m > 0 && page.kind() == CodePage::Kind::kUtf8) {
    MarkUtf8Leads(out->units[0], &out->may_start);
  }
  out->only_start = -1;
  int starts = 0;
  for (int b = 0; b < 256; ++b) {
    if (out->may_start[b]) {
      ++starts;
      out->only_start = b;
    }
  }
  if (starts != 1) out->only_start = -1;

  out->prefix = 0;
  for (int k = 0; k < m && k < 3; ++k) {
    std::array<bool, 256> other{};
    if (page.kind() == CodePage::Kind::kUtf8) {
      MarkUtf8Leads(out->units[k], &other);
      if (std::find(other.begin(), other.end(), true) != other.end()) break;
    }
    int count = 0;
    for (int b = 0; b < 256 && count <= 2; ++b) {
      if ((b < 0x80 || page.kind() == CodePage::Kind::kSingleByte) &&
          out->byte_units[b] == out->units[k]) {
        if (count < 2)
          out->prefix_bytes[k][count] = static_cast<unsigned char>(b);
        ++count;
      }
    }
    if (count == 0 || count > 2) break;
    if (count == 1) out->prefix_bytes[k][1] = out->prefix_bytes[k][0];
    out->prefix = k + 1;
  }
}

const CompiledPattern& Lookup(const QByteArray& pattern) {
  // The readers use a handful of patterns over and over; compiling one costs
  // more than most searches.
  constexpr int kSlots = 16;
  thread_local std::array<CompiledPattern, kSlots> cache;
  thread_local int next_slot = 0;
  thread_local int last_hit = 0;
  const CodePage& page = CodePage::System();
  const CompiledPattern& last = cache[last_hit];
  if (last.page == &page && last.bytes == pattern) return last;
  for (int i = 0; i < kSlots; ++i) {
    if (cache[i].page == &page && cache[i].bytes == pattern) {
      last_hit = i;
      return cache[i];
    }
  }
  last_hit = next_slot;
  next_slot = (next_slot + 1) % kSlots;
  Compile(pattern, page, &cache[last_hit]);
  return cache[last_hit];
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

// Length of the character at `i` and its folded units (one, or two for a
// character beyond the BMP).
struct Decoded {
  int length;
  char16_t first;
  char16_t second;  // 0 when the character is one unit
};

inline Decoded DecodeFolded(const unsigned char* data, qsizetype i, qsizetype n,
                            const CompiledPattern& p, bool utf8) {
  const unsigned char byte = data[i];
  if (!utf8 || byte < 0x80) return {1, p.byte_units[byte], 0};
  char32_t cp;
  const int length = DecodeUtf8At(data, i, n, &cp);
  if (cp < 0x10000) return {length, FoldUnit(static_cast<char16_t>(cp)), 0};
  return {length, QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
}

// Tries the pattern at character boundary `i`; the end of the match or -1.
// `known` leading units are already known to match, one byte each.
inline qsizetype MatchAt(const unsigned char* data, qsizetype i, qsizetype n,
                         const CompiledPattern& p, bool utf8, int known = 0) {
  const std::vector<char16_t>& units = p.units;
  const size_t m = units.size();
  size_t k = known;
  qsizetype j = i + known;
  while (k < m) {
    if (j >= n) return -1;
    const unsigned char byte = data[j];
    if (!utf8 || byte < 0x80) {
      if (p.byte_units[byte] != units[k]) return -1;
      ++j, ++k;
      continue;
    }
    const Decoded d = DecodeFolded(data, j, n, p, utf8);
    if (d.first != units[k]) return -1;
    ++k;
    if (d.second != 0 && k < m) {
      if (d.second != units[k]) return -1;
      ++k;
    }
    j += d.length;
  }
  return j;
}

// Whether the bytes at `at` are those of the pattern's ASCII prefix.
inline bool PrefixAt(const unsigned char* data, qsizetype at,
                     const CompiledPattern& p) {
  for (int k = 0; k < p.prefix; ++k) {
    const unsigned char byte = data[at + k];
    if (byte != p.prefix_bytes[k][0] && byte != p.prefix_bytes[k][1]) {
      return false;
    }
  }
  return true;
}

// Finds the first place where the pattern's ASCII prefix of K bytes stands,
// sixteen bytes at a time; only there is the whole pattern tried.
template <int K>
ByteMatch FindByPrefix(const unsigned char* data, qsizetype n,
                       const CompiledPattern& p, bool utf8) {
  qsizetype i = 0;
#if defined(__SSE2__)
  __m128i lower[K];
  __m128i upper[K];
  for (int j = 0; j < K; ++j) {
    lower[j] = _mm_set1_epi8(static_cast<char>(p.prefix_bytes[j][0]));
    upper[j] = _mm_set1_epi8(static_cast<char>(p.prefix_bytes[j][1]));
  }
  for (; i + 16 + K - 1 <= n; i += 16) {
    __m128i hits = _mm_set1_epi8(-1);
    for (int j = 0; j < K; ++j) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + j));
      hits = _mm_and_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(v, lower[j]),
                                              _mm_cmpeq_epi8(v, upper[j])));
    }
    for (unsigned bits = _mm_movemask_epi8(hits); bits != 0; bits &= bits - 1) {
      const qsizetype at = i + __builtin_ctz(bits);
      const qsizetype end = MatchAt(data, at, n, p, utf8, K);
      if (end >= 0) return ByteMatch{at, end};
    }
  }
#endif
  for (; i + K <= n; ++i) {
    if (!PrefixAt(data, i, p)) continue;
    const qsizetype end = MatchAt(data, i, n, p, utf8, K);
    if (end >= 0) return ByteMatch{i, end};
  }
  return ByteMatch{};
}

// Short patterns: jump between the places where a match may begin and try the
// pattern there. Costs at most the pattern length per character.
ByteMatch FindShort(QByteArrayView text, const CompiledPattern& p) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const bool utf8 = p.page->kind() == CodePage::Kind::kUtf8;
  // A prefix byte is ASCII, so in UTF-8 it always starts a character.
  switch (p.prefix) {
    case 1:
      return FindByPrefix<1>(data, n, p, utf8);
    case 2:
      return FindByPrefix<2>(data, n, p, utf8);
    case 3:
      return FindByPrefix<3>(data, n, p, utf8);
    default:
      break;
  }
  qsizetype i = 0;
  while (i < n) {
    if (p.only_start >= 0) {
      const void* hit = std::memchr(data + i, p.only_start, n - i);
      if (hit == nullptr) break;
      i = static_cast<const unsigned char*>(hit) - data;
    } else {
      while (i < n && !p.may_start[data[i]]) ++i;
      if (i == n) break;
    }
    const qsizetype end = MatchAt(data, i, n, p, utf8);
    if (end >= 0) return ByteMatch{i, end};
    i += utf8 && data[i] >= 0x80 ? DecodeFolded(data, i, n, p, utf8).length : 1;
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

ByteMatch Find(QByteArrayView text, const CompiledPattern& p) {
  if (p.units.empty()) return ByteMatch{0, 0};
  if (p.page->kind() == CodePage::Kind::kMultiByte) {
    return FindMultiByte(text, p);
  }
  if (p.units.size() <= kShortPattern) return FindShort(text, p);
  return FindUtf8OrSingle(text, p);
}

}  // namespace

FoldedPattern::FoldedPattern(const QByteArray& bytes) : bytes_(bytes) {}

FoldedPattern::~FoldedPattern() = default;

const CompiledPattern& FoldedPattern::Compiled() const {
  const CodePage& page = CodePage::System();
  if (!compiled_) compiled_ = std::make_unique<CompiledPattern>();
  if (compiled_->page != &page) Compile(bytes_, page, compiled_.get());
  return *compiled_;
}

ByteMatch FindFolded(QByteArrayView text, const FoldedPattern& pattern) {
  return Find(text, pattern.Compiled());
}

ByteMatch FindFolded(QByteArrayView text, const QByteArray& pattern) {
  return Find(text, Lookup(pattern));
}

}  // namespace albumhound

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
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ALBUMHOUND_HAVE_AVX2 1
#endif

namespace albumhound {

// Up to this many leading units form the byte prefix of a pattern.
constexpr int kMaxPrefix = 16;

// One byte test of the filter: the text byte at `offset` from a candidate
// start, with `mask` OR-ed in, must equal `value`. The mask 0x20 lets one test
// take both letter cases.
struct Probe {
  int offset = 0;
  unsigned char mask = 0;
  unsigned char value = 0;
};

// A pattern prepared for one code page: its folded units, the KMP failure
// function and, for the skip loop, which bytes can begin its first unit.
struct CompiledPattern {
  QByteArray bytes;
  const CodePage* page = nullptr;
  FindFunction find = nullptr;
  std::vector<char16_t> units;
  std::vector<int> failure;
  std::array<bool, 256> may_start{};
  std::array<char16_t, 256> byte_units{};  // folded unit of a lone byte
  int only_start = -1;  // the one byte that may start a match, if just one
  // Bytes that the first `prefix` units must be, one or two each (letter
  // case), when each of those units can come only from one byte: in UTF-8 an
  // ASCII byte that no longer character folds to.
  int prefix = 0;
  std::array<std::array<unsigned char, 2>, kMaxPrefix> prefix_bytes{};
  // Tests on prefix bytes that every match passes; `span` is the offset of
  // the last one.
  int probe_count = 0;
  std::array<Probe, 3> probes{};
  int span = 0;
  BytePattern bytes_pattern;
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

FindFunction ChooseFind(const CompiledPattern& p);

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
  for (int k = 0; k < m && k < kMaxPrefix; ++k) {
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

  // The filter tests the first and the last two prefix bytes that one test
  // can take: first and last bytes tell tags like "</TD>" and "</TR>" apart.
  std::vector<Probe> usable;
  for (int k = 0; k < out->prefix; ++k) {
    const unsigned char a = out->prefix_bytes[k][0];
    const unsigned char b = out->prefix_bytes[k][1];
    if (a == b) {
      usable.push_back(Probe{k, 0, a});
    } else if ((a ^ b) == 0x20) {
      usable.push_back(Probe{k, 0x20, static_cast<unsigned char>(a | 0x20)});
    }
  }
  std::vector<Probe> chosen = usable;
  if (chosen.size() > 3) chosen = {chosen[0], chosen.end()[-2], chosen.back()};
  out->probe_count = static_cast<int>(chosen.size());
  std::copy(chosen.begin(), chosen.end(), out->probes.begin());
  out->span = chosen.empty() ? 0 : chosen.back().offset;
  out->find = ChooseFind(*out);

  out->bytes_pattern = BytePattern();
  if (page.kind() != CodePage::Kind::kMultiByte && m > 0 && m <= 8 &&
      out->prefix == m && out->probe_count > 0 &&
      static_cast<int>(usable.size()) == m) {
    BytePattern& b = out->bytes_pattern;
    b.length = m;
    unsigned char keep[8] = {};
    for (int k = 0; k < m; ++k) {
      b.value_at[k] = usable[k].value;
      b.mask_at[k] = usable[k].mask;
      keep[k] = 0xFF;
    }
    std::fill(std::begin(b.first_mask), std::end(b.first_mask), b.mask_at[0]);
    std::fill(std::begin(b.first_value), std::end(b.first_value),
              b.value_at[0]);
    std::fill(std::begin(b.last_mask), std::end(b.last_mask), b.mask_at[m - 1]);
    std::fill(std::begin(b.last_value), std::end(b.last_value),
              b.value_at[m - 1]);
    std::memcpy(&b.value, b.value_at, 8);
    std::memcpy(&b.mask, b.mask_at, 8);
    std::memcpy(&b.keep, keep, 8);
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

// Whether the probe bytes stand at `at`.
template <int N>
inline bool ProbesAt(const unsigned char* data, qsizetype at,
                     const CompiledPattern& p) {
  for (int j = 0; j < N; ++j) {
    const Probe& probe = p.probes[j];
    if ((data[at + probe.offset] | probe.mask) != probe.value) return false;
  }
  return true;
}

// Tries the pattern at every start whose probe bytes stand there, one byte at
// a time; for short texts and processors without a vector unit.
template <int N>
ByteMatch ProbeScalar(const unsigned char* data, qsizetype n,
                      const CompiledPattern& p, bool utf8) {
  const Probe& first = p.probes[0];
  // A start needs its last probe byte inside the text.
  const qsizetype starts = n - p.span;
  for (qsizetype at = 0; at < starts; ++at) {
    if (first.mask == 0) {
      const void* hit =
          std::memchr(data + at + first.offset, first.value, starts - at);
      if (hit == nullptr) break;
      at = static_cast<const unsigned char*>(hit) - data - first.offset;
    }
    if (!ProbesAt<N>(data, at, p)) continue;
    const qsizetype end = MatchAt(data, at, n, p, utf8);
    if (end >= 0) return ByteMatch{at, end};
  }
  return ByteMatch{};
}

// Tries the starts marked in `bits` (bit k: start `base` + k) in order.
inline ByteMatch TryStarts(quint64 bits, qsizetype base,
                           const unsigned char* data, qsizetype n,
                           const CompiledPattern& p, bool utf8) {
  for (; bits != 0; bits &= bits - 1) {
    const qsizetype at = base + __builtin_ctzll(bits);
    const qsizetype end = MatchAt(data, at, n, p, utf8);
    if (end >= 0) return ByteMatch{at, end};
  }
  return ByteMatch{};
}

// The vector filters below take W starts per block and need n >= p.span + W.
// Every match starts before n - p.span, as its prefix bytes are in the text,
// so the last block is moved back to end there; it skips the starts that the
// block before it has tried.

#if defined(__SSE2__)
// The probes spread over vector lanes; written out per probe so that they
// stay in registers.
struct Sse2Probes {
  explicit Sse2Probes(const unsigned char* data, const CompiledPattern& p) {
    for (int j = 0; j < 3; ++j) {
      mask[j] = _mm_set1_epi8(static_cast<char>(p.probes[j].mask));
      value[j] = _mm_set1_epi8(static_cast<char>(p.probes[j].value));
      at[j] = data + p.probes[j].offset;
    }
  }
  __m128i Test(int j, qsizetype i) const {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[j] + i));
    return _mm_cmpeq_epi8(_mm_or_si128(v, mask[j]), value[j]);
  }
  // Bit k: start i + k passes the first N probes.
  template <int N>
  quint64 Block(qsizetype i) const {
    __m128i hits = Test(0, i);
    if constexpr (N >= 2) hits = _mm_and_si128(hits, Test(1, i));
    if constexpr (N >= 3) hits = _mm_and_si128(hits, Test(2, i));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  }
  __m128i mask[3];
  __m128i value[3];
  const unsigned char* at[3];
};

template <int N>
ByteMatch ProbeSse2(const unsigned char* data, qsizetype n,
                    const CompiledPattern& p, bool utf8) {
  const Sse2Probes probes(data, p);
  const qsizetype last = n - p.span - 16;
  qsizetype i = 0;
  for (; i <= last; i += 16) {
    if (const quint64 bits = probes.Block<N>(i)) {
      const ByteMatch found = TryStarts(bits, i, data, n, p, utf8);
      if (found.begin >= 0) return found;
    }
  }
  if (i == last + 16) return ByteMatch{};
  return TryStarts(probes.Block<N>(last) & (~quint64{0} << (i - last)), last,
                   data, n, p, utf8);
}
#endif

#if defined(ALBUMHOUND_HAVE_AVX2)
#define ALBUMHOUND_AVX2 __attribute__((target("avx2"), always_inline)) inline
struct Avx2Probes {
  ALBUMHOUND_AVX2 explicit Avx2Probes(const unsigned char* data,
                                      const CompiledPattern& p) {
    for (int j = 0; j < 3; ++j) {
      mask[j] = _mm256_set1_epi8(static_cast<char>(p.probes[j].mask));
      value[j] = _mm256_set1_epi8(static_cast<char>(p.probes[j].value));
      at[j] = data + p.probes[j].offset;
    }
  }
  ALBUMHOUND_AVX2 __m256i Test(int j, qsizetype i) const {
    const __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[j] + i));
    return _mm256_cmpeq_epi8(_mm256_or_si256(v, mask[j]), value[j]);
  }
  template <int N>
  ALBUMHOUND_AVX2 quint64 Block(qsizetype i) const {
    __m256i hits = Test(0, i);
    if constexpr (N >= 2) hits = _mm256_and_si256(hits, Test(1, i));
    if constexpr (N >= 3) hits = _mm256_and_si256(hits, Test(2, i));
    return static_cast<unsigned>(_mm256_movemask_epi8(hits));
  }
  __m256i mask[3];
  __m256i value[3];
  const unsigned char* at[3];
};
#undef ALBUMHOUND_AVX2

template <int N>
__attribute__((target("avx2"))) ByteMatch ProbeAvx2(const unsigned char* data,
                                                    qsizetype n,
                                                    const CompiledPattern& p,
                                                    bool utf8) {
  const Avx2Probes probes(data, p);
  const qsizetype last = n - p.span - 32;
  qsizetype i = 0;
  for (; i <= last; i += 32) {
    if (const quint64 bits = probes.Block<N>(i)) {
      const ByteMatch found = TryStarts(bits, i, data, n, p, utf8);
      if (found.begin >= 0) return found;
    }
  }
  if (i == last + 32) return ByteMatch{};
  return TryStarts(probes.Block<N>(last) & (~quint64{0} << (i - last)), last,
                   data, n, p, utf8);
}
#endif

// Patterns with a byte prefix: only starts that pass the probes are tried.
template <int N>
ByteMatch FindByProbes(QByteArrayView text, const CompiledPattern& p) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const bool utf8 = p.page->kind() == CodePage::Kind::kUtf8;
#if defined(ALBUMHOUND_HAVE_AVX2)
  if (internal::simd_level == SimdLevel::kAvx2 && n >= p.span + 32) {
    return ProbeAvx2<N>(data, n, p, utf8);
  }
#endif
#if defined(__SSE2__)
  if (internal::simd_level != SimdLevel::kScalar && n >= p.span + 16) {
    return ProbeSse2<N>(data, n, p, utf8);
  }
#endif
  return ProbeScalar<N>(data, n, p, utf8);
}

// A pattern of one byte that has no other form, such as ">".
ByteMatch FindOneByte(QByteArrayView text, const CompiledPattern& p) {
  if (text.isEmpty()) return ByteMatch{};  // an empty view may have no data
  const void* hit = std::memchr(text.data(), p.prefix_bytes[0][0], text.size());
  if (hit == nullptr) return ByteMatch{};
  const qsizetype at = static_cast<const char*>(hit) - text.data();
  return ByteMatch{at, at + 1};
}

// Short patterns without a byte prefix: jump between the places where a
// match may begin and try the pattern there. Costs at most the pattern length
// per character.
ByteMatch FindShort(QByteArrayView text, const CompiledPattern& p) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const bool utf8 = p.page->kind() == CodePage::Kind::kUtf8;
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

ByteMatch FindEmpty(QByteArrayView, const CompiledPattern&) {
  return ByteMatch{0, 0};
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

FindFunction ChooseFind(const CompiledPattern& p) {
  if (p.units.empty()) return FindEmpty;
  if (p.page->kind() == CodePage::Kind::kMultiByte) return FindMultiByte;
  if (p.units.size() > kShortPattern) return FindUtf8OrSingle;
  if (p.units.size() == 1 && p.prefix == 1 &&
      p.prefix_bytes[0][0] == p.prefix_bytes[0][1]) {
    return FindOneByte;
  }
  switch (p.probe_count) {
    case 1:
      return FindByProbes<1>;
    case 2:
      return FindByProbes<2>;
    case 3:
      return FindByProbes<3>;
    default:
      return FindShort;
  }
}

SimdLevel DetectSimdLevel() {
#if defined(ALBUMHOUND_HAVE_AVX2)
  // Also false when the system does not save the wide registers.
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
#endif
#if defined(__SSE2__)
  return SimdLevel::kSse2;
#else
  return SimdLevel::kScalar;
#endif
}

}  // namespace

namespace internal {
// Zero-initialized to kScalar, which is exact, should a search run before
// this file's initializers.
SimdLevel simd_level = SupportedSimdLevel();
}  // namespace internal

SimdLevel SupportedSimdLevel() {
  static const SimdLevel level = DetectSimdLevel();
  return level;
}

void SetSimdLevelForTesting(SimdLevel level) {
  internal::simd_level = std::min(level, SupportedSimdLevel());
}

FoldedPattern::FoldedPattern(const QByteArray& bytes) : bytes_(bytes) {}

FoldedPattern::~FoldedPattern() = default;

void FoldedPattern::Prepare() const {
  const CodePage& page = CodePage::System();
  if (!compiled_) compiled_ = std::make_unique<CompiledPattern>();
  Compile(bytes_, page, compiled_.get());
  page_ = &page;
  find_ = compiled_->find;
  bytes_pattern_ = compiled_->bytes_pattern;
}

ByteMatch FoldedPattern::FindFar(QByteArrayView text) const {
  // Every start whose whole run lies in the first kNearby bytes was tried; a
  // byte pattern matches the same bytes wherever the text begins.
  const qsizetype from = kNearby - bytes_pattern_.length + 1;
  const ByteMatch far = find_(text.sliced(from), *compiled_);
  if (far.begin < 0) return far;
  return ByteMatch{far.begin + from, far.end + from};
}

ByteMatch FindFolded(QByteArrayView text, const QByteArray& pattern) {
  const CompiledPattern& p = Lookup(pattern);
  return p.find(text, p);
}

}  // namespace albumhound

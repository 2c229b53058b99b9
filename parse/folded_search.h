#ifndef ALBUMHOUND_PARSE_FOLDED_SEARCH_H_
#define ALBUMHOUND_PARSE_FOLDED_SEARCH_H_

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstring>
#include <memory>

#include "common/code_page.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each reader's cuts get their own copy, so that the branches of each learn
// their own pattern.
#if defined(__GNUC__)
#define ALBUMHOUND_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define ALBUMHOUND_ALWAYS_INLINE inline
#endif

namespace albumhound {

// Where a case-insensitive pattern occurs in 8-bit text: the byte range of the
// characters whose folded wide form equals the folded wide pattern.
struct ByteMatch {
  qsizetype begin = -1;  // -1: no occurrence
  qsizetype end = -1;
};

// How wide the byte filter in front of the matcher works. Every level finds
// the same matches; the widest one the processor has is used.
enum class SimdLevel { kScalar, kSse2, kAvx2 };
SimdLevel SupportedSimdLevel();
// Test-only: limits the filter to `level` (and to what the processor has).
// Not thread-safe, like SetCodePageForTesting.
void SetSimdLevelForTesting(SimdLevel level);

namespace internal {
extern SimdLevel simd_level;  // in force; set by SetSimdLevelForTesting
}  // namespace internal

// A pattern of at most eight characters that are each one byte in one or two
// forms (the two cases of a letter), such as "</TD>": a match is then a run of
// bytes, byte k with mask[k] OR-ed in being value[k]. Packed into words in
// memory order.
struct BytePattern {
  int length = 0;  // 0: the pattern is not of this kind
  quint64 value = 0;
  quint64 mask = 0;
  quint64 keep = 0;  // the first `length` bytes
  unsigned char value_at[8] = {};
  unsigned char mask_at[8] = {};
  // The tests on the first and the last byte, spread over sixteen lanes.
  alignas(16) unsigned char first_mask[16] = {};
  alignas(16) unsigned char first_value[16] = {};
  alignas(16) unsigned char last_mask[16] = {};
  alignas(16) unsigned char last_value[16] = {};
};

// Whether `b` stands at `at` of data[0, n); the caller makes sure that
// at + b.length <= n.
ALBUMHOUND_ALWAYS_INLINE bool BytePatternStandsAt(const BytePattern& b,
                                                  const unsigned char* data,
                                                  qsizetype at, qsizetype n) {
  if (at + 8 <= n) {
    quint64 word;
    std::memcpy(&word, data + at, 8);
    return ((word | b.mask) & b.keep) == b.value;
  }
  for (int k = 0; k < b.length; ++k) {
    if ((data[at + k] | b.mask_at[k]) != b.value_at[k]) return false;
  }
  return true;
}

struct CompiledPattern;
using FindFunction = ByteMatch (*)(QByteArrayView text,
                                   const CompiledPattern& pattern);

// A pattern that keeps its prepared form; it prepares itself again when the
// system code page changes. Not to be shared between threads.
class FoldedPattern {
 public:
  explicit FoldedPattern(const QByteArray& bytes);
  ~FoldedPattern();
  FoldedPattern(const FoldedPattern&) = delete;
  FoldedPattern& operator=(const FoldedPattern&) = delete;

  const QByteArray& bytes() const { return bytes_; }
  // The readers cut hundreds of times per page, mostly at tags a few bytes
  // away: byte patterns are looked for here, inline, in the first bytes, and
  // only a match further away is left to the wider filter.
  ByteMatch FindIn(QByteArrayView text) const {
    if (page_ != &CodePage::System()) Prepare();
    if (bytes_pattern_.length == 0) return find_(text, *compiled_);
    if (text.size() <= kNearby) return FindBytes(text, bytes_pattern_);
    const ByteMatch near = FindBytes(text.first(kNearby), bytes_pattern_);
    return near.begin >= 0 ? near : FindFar(text);
  }

  // The pattern as a run of bytes in the system code page; null when it is
  // not of that kind.
  const BytePattern* Bytes() const {
    if (page_ != &CodePage::System()) Prepare();
    return bytes_pattern_.length > 0 ? &bytes_pattern_ : nullptr;
  }

  // The first run of `pattern` in `text`.
  static ByteMatch FindBytes(QByteArrayView text, const BytePattern& pattern);

 private:
  static constexpr qsizetype kNearby = 512;

  void Prepare() const;
  // FindIn for a byte pattern that is not in the first kNearby bytes.
  ByteMatch FindFar(QByteArrayView text) const;

  QByteArray bytes_;
  mutable const CodePage* page_ = nullptr;
  mutable FindFunction find_ = nullptr;
  mutable BytePattern bytes_pattern_;
  mutable std::unique_ptr<CompiledPattern> compiled_;
};

ALBUMHOUND_ALWAYS_INLINE ByteMatch
FoldedPattern::FindBytes(QByteArrayView text, const BytePattern& b) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const int last = b.length - 1;
  auto stands_at = [&](qsizetype at) {
    return BytePatternStandsAt(b, data, at, n);
  };
  if (n >= 8 && stands_at(0)) return ByteMatch{0, b.length};
  qsizetype at = 0;
#if defined(__SSE2__)
  if (internal::simd_level != SimdLevel::kScalar && n >= last + 16) {
    // Sixteen starts at a time, tested on their first and last byte; the
    // last block is moved back to end at the text's end.
    auto lanes = [](const unsigned char* bytes) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    };
    const __m128i mask0 = lanes(b.first_mask);
    const __m128i value0 = lanes(b.first_value);
    const __m128i mask1 = lanes(b.last_mask);
    const __m128i value1 = lanes(b.last_value);
    const qsizetype final_block = n - last - 16;
    auto block = [&](qsizetype i) {
      const __m128i head =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i tail =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + last));
      const __m128i hits =
          _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(head, mask0), value0),
                        _mm_cmpeq_epi8(_mm_or_si128(tail, mask1), value1));
      return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    for (; at + 16 <= final_block; at += 32) {
      unsigned bits = block(at) | block(at + 16) << 16;
      for (; bits != 0; bits &= bits - 1) {
        const qsizetype start = at + __builtin_ctz(bits);
        if (stands_at(start)) return ByteMatch{start, start + b.length};
      }
    }
    for (;;) {
      const qsizetype i = std::min(at, final_block);
      // Starts before `at` were tried by the block before.
      unsigned bits = block(i) & (~0u << (at - i));
      for (; bits != 0; bits &= bits - 1) {
        const qsizetype start = i + __builtin_ctz(bits);
        if (stands_at(start)) return ByteMatch{start, start + b.length};
      }
      if (i == final_block) return ByteMatch{};
      at = i + 16;
    }
  }
#endif
  for (; at + last < n; ++at) {
    if ((data[at] | b.mask_at[0]) == b.value_at[0] && stands_at(at)) {
      return ByteMatch{at, at + b.length};
    }
  }
  return ByteMatch{};
}

inline ByteMatch FindFolded(QByteArrayView text, const FoldedPattern& pattern) {
  return pattern.FindIn(text);
}

// Finds the first occurrence of `pattern` in `text`, both taken in the system
// code page and folded with FoldCase, reading `text` only as far as the match.
// An empty pattern occurs at 0.
ByteMatch FindFolded(QByteArrayView text, const QByteArray& pattern);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_FOLDED_SEARCH_H_

#include "parse/row_cells.h"

#include <algorithm>
#include <cstring>

#include "common/code_page.h"
#include "parse/folded_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace albumhound {
namespace {

// The tags of a track row, as byte patterns for the current code page.
struct RowTags {
  const BytePattern* row_open;     // "<TR"
  const BytePattern* row_close;    // "</TR>"
  const BytePattern* cell_open;    // "<TD"
  const BytePattern* cell_close;   // "</TD>"
  const BytePattern* table_close;  // "</TABLE>"; null: no bounded reading
  unsigned char lt;                // the byte every tag begins with
  unsigned char gt;                // ">", which every tag's open part ends at
};

// Whether pattern `b` stands at `at` of data[0, n).
ALBUMHOUND_ALWAYS_INLINE bool StandsAt(const BytePattern& b,
                                       const unsigned char* data, qsizetype at,
                                       qsizetype n) {
  return at + b.length <= n && BytePatternStandsAt(b, data, at, n);
}

// Whether byte `c` can stand at position k of `b`.
bool CanBe(const BytePattern& b, int k, unsigned char c) {
  return (c | b.mask_at[k]) == b.value_at[k];
}

// Whether `b` begins with the byte `lt` that no later position can be.
bool BeginsAlone(const BytePattern* b, unsigned char lt) {
  if (b == nullptr || b->mask_at[0] != 0 || b->value_at[0] != lt) return false;
  for (int k = 1; k < b->length; ++k) {
    if (CanBe(*b, k, lt)) return false;
  }
  return true;
}

// Whether `b` ends with the byte `gt` that no earlier position can be.
bool EndsAlone(const BytePattern& b, unsigned char gt) {
  for (int k = 0; k + 1 < b.length; ++k) {
    if (CanBe(b, k, gt)) return false;
  }
  return b.mask_at[b.length - 1] == 0 && b.value_at[b.length - 1] == gt;
}

// The one pass finds the same matches as the cuts only when every tag begins
// with the one byte that no later position of a tag can be, and ">" is a
// single byte that only the last position of "</TR>" (and "</TABLE>") can
// be.
bool Usable(const RowTags& t) {
  for (const BytePattern* b :
       {t.row_open, t.row_close, t.cell_open, t.cell_close}) {
    if (!BeginsAlone(b, t.lt)) return false;
  }
  return EndsAlone(*t.row_close, t.gt);
}

// The tags for the current code page; null when the pass cannot be used.
const RowTags* Tags() {
  struct Patterns {
    FoldedPattern row_open{QByteArrayLiteral("<TR")};
    FoldedPattern row_close{QByteArrayLiteral("</TR>")};
    FoldedPattern cell_open{QByteArrayLiteral("<TD")};
    FoldedPattern cell_close{QByteArrayLiteral("</TD>")};
    FoldedPattern table_close{QByteArrayLiteral("</TABLE>")};
    FoldedPattern tag_end{QByteArrayLiteral(">")};
    const CodePage* page = nullptr;
    RowTags tags{};
    bool usable = false;
  };
  thread_local Patterns p;
  const CodePage& page = CodePage::System();
  if (p.page != &page) {
    const BytePattern* gt = p.tag_end.Bytes();
    p.tags = RowTags{p.row_open.Bytes(),
                     p.row_close.Bytes(),
                     p.cell_open.Bytes(),
                     p.cell_close.Bytes(),
                     nullptr,
                     p.row_open.Bytes() ? p.row_open.Bytes()->value_at[0]
                                        : static_cast<unsigned char>(0),
                     gt ? gt->value_at[0] : static_cast<unsigned char>(0)};
    p.usable = gt != nullptr && gt->length == 1 && gt->mask_at[0] == 0 &&
               Usable(p.tags);
    const BytePattern* table_close = p.table_close.Bytes();
    p.tags.table_close = p.usable && BeginsAlone(table_close, p.tags.lt) &&
                                 EndsAlone(*table_close, p.tags.gt)
                             ? table_close
                             : nullptr;
    p.page = &page;
  }
  return p.usable ? &p.tags : nullptr;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define ALBUMHOUND_ROW_AVX2 1
// The masks of `lt` and `gt` in the 64 bytes at `p`.
__attribute__((target("avx2"))) void MasksAvx2(const unsigned char* p,
                                               unsigned char lt,
                                               unsigned char gt,
                                               quint64* starts, quint64* ends) {
  const __m256i lts = _mm256_set1_epi8(static_cast<char>(lt));
  const __m256i gts = _mm256_set1_epi8(static_cast<char>(gt));
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const quint64 starts_low =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lts)));
  const quint64 starts_high =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lts)));
  const quint64 ends_low =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, gts)));
  const quint64 ends_high =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, gts)));
  *starts = starts_low | starts_high << 32;
  *ends = ends_low | ends_high << 32;
}
#endif

// Positions of the bytes that begin and end tags, found 64 bytes at a time
// as bit masks, so that going from one tag to the next a few bytes on costs a
// shift. Both masks cover the same block: the two searches take turns.
class TagBytes {
 public:
  TagBytes(const unsigned char* data, qsizetype n, unsigned char lt,
           unsigned char gt)
      : data_(data), n_(n), lt_(lt), gt_(gt) {}

  // The first tag start (end) at or after `at`, or -1.
  ALBUMHOUND_ALWAYS_INLINE qsizetype NextStart(qsizetype at) {
    return Next(at, &starts_);
  }
  ALBUMHOUND_ALWAYS_INLINE qsizetype NextEnd(qsizetype at) {
    return Next(at, &ends_);
  }

 private:
  ALBUMHOUND_ALWAYS_INLINE qsizetype Next(qsizetype at, const quint64* mask) {
    if (at >= n_) return -1;
    if (at < base_ || at >= base_ + 64) Load(at);
    for (;;) {
      const quint64 ahead = *mask >> (at - base_);
      if (ahead != 0) return at + __builtin_ctzll(ahead);
      if (base_ + 64 >= n_) return -1;
      at = base_ + 64;
      Load(at);
    }
  }

  // The masks of the 64 bytes from `at` (fewer at the end of the text).
  void Load(qsizetype at) {
    base_ = at;
    const unsigned char* p = data_ + at;
#if defined(ALBUMHOUND_ROW_AVX2)
    if (at + 64 <= n_ && internal::simd_level == SimdLevel::kAvx2) {
      MasksAvx2(p, lt_, gt_, &starts_, &ends_);
      return;
    }
#endif
#if defined(__SSE2__)
    if (at + 64 <= n_) {
      const __m128i lt = _mm_set1_epi8(static_cast<char>(lt_));
      const __m128i gt = _mm_set1_epi8(static_cast<char>(gt_));
      quint64 starts = 0;
      quint64 ends = 0;
      for (int offset = 0; offset < 64; offset += 16) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
        starts |= quint64{static_cast<unsigned>(
                      _mm_movemask_epi8(_mm_cmpeq_epi8(block, lt)))}
                  << offset;
        ends |= quint64{static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(block, gt)))}
                << offset;
      }
      starts_ = starts;
      ends_ = ends;
      return;
    }
#endif
    starts_ = 0;
    ends_ = 0;
    const qsizetype end = std::min<qsizetype>(64, n_ - at);
    for (qsizetype i = 0; i < end; ++i) {
      if (p[i] == lt_) starts_ |= quint64{1} << i;
      if (p[i] == gt_) ends_ |= quint64{1} << i;
    }
  }

  const unsigned char* data_;
  qsizetype n_;
  unsigned char lt_;
  unsigned char gt_;
  qsizetype base_ = -64;  // no block loaded
  quint64 starts_ = 0;
  quint64 ends_ = 0;
};

// StandsAt for the eight bytes from a position, all of them in the text.
struct WordTest {
  constexpr explicit WordTest(const BytePattern* b)
      : mask(b ? b->mask : 0), keep(b ? b->keep : 0), value(b ? b->value : 1) {}
  ALBUMHOUND_ALWAYS_INLINE bool Passes(quint64 word) const {
    return ((word | mask) & keep) == value;
  }
  quint64 mask;
  quint64 keep;
  quint64 value;
};

// Walks the row's text from one tag to the next.
class TagWalk {
 public:
  // `bound`: a tag that the walk must not meet (null: none).
  TagWalk(const unsigned char* data, qsizetype n, const RowTags& tags,
          const BytePattern* bound)
      : data_(data),
        n_(n),
        tags_(tags),
        bound_(bound),
        row_end_test_(tags.row_close),
        bound_test_(bound),
        bytes_(data, n, tags.lt, tags.gt) {}

  // The next tag start at or after `at` where `wanted` stands; -1 when there
  // is none or the row's end or the bound comes first.
  ALBUMHOUND_ALWAYS_INLINE qsizetype Find(qsizetype at,
                                          const BytePattern& wanted,
                                          bool stop_at_row_end) {
    // The tests on one word each, taken out of the loop; a test that is not
    // wanted never passes (nothing equals 1 under a zero mask).
    const WordTest want(&wanted);
    const WordTest& stop = stop_at_row_end ? row_end_test_ : kNever;
    for (;;) {
      at = bytes_.NextStart(at);
      if (at < 0) return -1;
      if (at + 8 <= n_) {
        quint64 word;
        std::memcpy(&word, data_ + at, 8);
        if (stop.Passes(word) || bound_test_.Passes(word)) return -1;
        if (want.Passes(word)) return at;
      } else {
        if (stop_at_row_end && StandsAt(*tags_.row_close, data_, at, n_)) {
          return -1;
        }
        if (bound_ != nullptr && StandsAt(*bound_, data_, at, n_)) return -1;
        if (StandsAt(wanted, data_, at, n_)) return at;
      }
      ++at;
    }
  }

  // The first ">" at or after `from`, -1 when none. Between `from` and it a
  // tag that ends with ">" can only end at it: -1 too when "</TR>" (if
  // `stop_at_row_end`) or the bound does.
  ALBUMHOUND_ALWAYS_INLINE qsizetype TagEnd(qsizetype from,
                                            bool stop_at_row_end) {
    const qsizetype gt = bytes_.NextEnd(from);
    if (gt < 0) return -1;
    if (stop_at_row_end && EndsAt(*tags_.row_close, gt, from)) return -1;
    if (bound_ != nullptr && EndsAt(*bound_, gt, from)) return -1;
    return gt;
  }

 private:
  // Whether `b` stands so that it ends at `gt`, starting at `from` or after.
  ALBUMHOUND_ALWAYS_INLINE bool EndsAt(const BytePattern& b, qsizetype gt,
                                       qsizetype from) const {
    const qsizetype start = gt - (b.length - 1);
    return start >= from && StandsAt(b, data_, start, n_);
  }

  const unsigned char* data_;
  qsizetype n_;
  const RowTags& tags_;
  const BytePattern* bound_;
  static constexpr WordTest kNever{nullptr};
  const WordTest row_end_test_;
  const WordTest bound_test_;
  TagBytes bytes_;
};

}  // namespace

bool ReadRowCellsInOnePass(QByteArrayView& text, QByteArrayView cells[3],
                           bool before_table_end) {
  const RowTags* tags = Tags();
  if (tags == nullptr) return false;
  if (before_table_end && tags->table_close == nullptr) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  // Every tag start that the walk passes is visited, and between a tag's
  // open part and its ">" a tag could only end at that ">": so a "</TR>" or
  // "</TABLE>" before a match is always seen.
  TagWalk walk(data, n, *tags, before_table_end ? tags->table_close : nullptr);

  // "<TR" and the ">" after it are looked for in the whole text.
  const qsizetype row_open = walk.Find(0, *tags->row_open, false);
  if (row_open < 0) return false;
  const qsizetype row_start =
      walk.TagEnd(row_open + tags->row_open->length, false);
  if (row_start < 0) return false;

  // A "</TR>" before the end of the third cell ends the row too early for
  // this pass.
  qsizetype at = row_start + 1;
  QByteArrayView found[3];
  for (QByteArrayView& cell : found) {
    const qsizetype open = walk.Find(at, *tags->cell_open, true);
    if (open < 0) return false;
    const qsizetype gt = walk.TagEnd(open + tags->cell_open->length, true);
    if (gt < 0) return false;
    const qsizetype close = walk.Find(gt + 1, *tags->cell_close, true);
    if (close < 0) return false;
    cell = text.sliced(gt + 1, close - gt - 1);
    at = close + tags->cell_close->length;
  }
  const qsizetype row_end = walk.Find(at, *tags->row_close, false);
  if (row_end < 0) return false;
  for (int i = 0; i < 3; ++i) cells[i] = found[i];
  text = text.sliced(row_end + tags->row_close->length);
  return true;
}

}  // namespace albumhound

#ifndef ALBUMHOUND_BENCH_LITERAL_CUT_H_
#define ALBUMHOUND_BENCH_LITERAL_CUT_H_

#include <QByteArrayView>

#include "parse/folded_search.h"

namespace albumhound::bench {

// The cut as first designed, for comparison only: every call decodes the
// whole remaining text, folds it, searches the folded pattern and uses the
// position found in the wide text as a byte position.
struct LiteralCut {
  static QByteArrayView Cut(QByteArrayView& text, const FoldedPattern& pattern);
  static void Drop(QByteArrayView& text, const FoldedPattern& pattern) {
    Cut(text, pattern);
  }
};

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_LITERAL_CUT_H_

#ifndef ALBUMHOUND_BENCH_LITERAL_CUT_H_
#define ALBUMHOUND_BENCH_LITERAL_CUT_H_

#include <QByteArray>

namespace albumhound::bench {

// The cut as first designed, for comparison only: every call decodes the
// whole remaining text, folds it, searches the folded pattern and uses the
// position found in the wide text as a byte position.
struct LiteralCut {
  static QByteArray Cut(QByteArray& text, const QByteArray& pattern);
  static void Drop(QByteArray& text, const QByteArray& pattern) {
    Cut(text, pattern);
  }
};

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_LITERAL_CUT_H_

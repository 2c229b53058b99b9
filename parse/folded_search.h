#ifndef ALBUMHOUND_PARSE_FOLDED_SEARCH_H_
#define ALBUMHOUND_PARSE_FOLDED_SEARCH_H_

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace albumhound {

// Where a case-insensitive pattern occurs in 8-bit text: the byte range of the
// characters whose folded wide form equals the folded wide pattern.
struct ByteMatch {
  qsizetype begin = -1;  // -1: no occurrence
  qsizetype end = -1;
};

struct CompiledPattern;

// A pattern that keeps its prepared form; it prepares itself again when the
// system code page changes. Not to be shared between threads.
class FoldedPattern {
 public:
  explicit FoldedPattern(const QByteArray& bytes);
  ~FoldedPattern();
  FoldedPattern(const FoldedPattern&) = delete;
  FoldedPattern& operator=(const FoldedPattern&) = delete;

  const QByteArray& bytes() const { return bytes_; }
  const CompiledPattern& Compiled() const;

 private:
  QByteArray bytes_;
  mutable std::unique_ptr<CompiledPattern> compiled_;
};

ByteMatch FindFolded(QByteArrayView text, const FoldedPattern& pattern);

// Finds the first occurrence of `pattern` in `text`, both taken in the system
// code page and folded with FoldCase, reading `text` only as far as the match.
// An empty pattern occurs at 0.
ByteMatch FindFolded(QByteArrayView text, const QByteArray& pattern);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_FOLDED_SEARCH_H_

#ifndef ALBUMHOUND_PARSE_FOLDED_SEARCH_H_
#define ALBUMHOUND_PARSE_FOLDED_SEARCH_H_

#include <QByteArrayView>

namespace albumhound {

// Where a pattern occurs in 8-bit text: the bytes of the characters whose
// folded wide form equals the folded wide pattern.
struct ByteMatch {
  qsizetype begin = -1;  // -1: no occurrence
  qsizetype end = -1;
};

// The first occurrence of `pattern` in `text`, both in the system code page
// and compared through FoldCase, so that the result is what decoding and
// folding both would find, as exact byte positions. The text is read only as
// far as the match. An empty pattern occurs at 0.
ByteMatch FindFolded(QByteArrayView text, QByteArrayView pattern);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_FOLDED_SEARCH_H_

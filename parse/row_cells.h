#ifndef ALBUMHOUND_PARSE_ROW_CELLS_H_
#define ALBUMHOUND_PARSE_ROW_CELLS_H_

#include <QByteArrayView>

namespace albumhound {

// The raw contents of the first three cells of the next row, as NextRow and
// three NextCellMarkup calls on that row give them, found in one pass over
// the row's tags instead of a search per tag.
//
// Only rows that hold three whole cells are read this way: for any other
// text, or a code page where the tags are not plain bytes, it returns false
// with `text` unchanged, and the caller cuts as usual.
bool ReadRowCellsInOnePass(QByteArrayView& text, QByteArrayView cells[3]);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_ROW_CELLS_H_

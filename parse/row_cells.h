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
//
// With `before_table_end` the row must also end before the first "</TABLE>"
// of `text`, as when `text` runs on past the end of the table that holds the
// row: false when that cannot be told, so that a true result is the same as
// the one for the text cut before that "</TABLE>".
bool ReadRowCellsInOnePass(QByteArrayView& text, QByteArrayView cells[3],
                           bool before_table_end = false);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_ROW_CELLS_H_

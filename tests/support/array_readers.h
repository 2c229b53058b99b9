#ifndef ALBUMHOUND_TESTS_SUPPORT_ARRAY_READERS_H_
#define ALBUMHOUND_TESTS_SUPPORT_ARRAY_READERS_H_

#include <QByteArray>

#include "parse/album_details.h"
#include "parse/html_text.h"

namespace albumhound::testing {

// The toolkit's readers on an array that keeps what follows the part taken,
// one cut at a time, as the page reading is first told.
QByteArray CutBefore(QByteArray& text, const QByteArray& pattern);
QByteArray NextTable(QByteArray& text);
QByteArray NextOuterTable(QByteArray& text);
QByteArray NextRow(QByteArray& text);
QByteArray NextCell(QByteArray& text);
bool ReadAlbumDetails(QByteArray& details, AlbumDetails* values);
TrackEntry ReadTrackRow(QByteArray& details);

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_ARRAY_READERS_H_

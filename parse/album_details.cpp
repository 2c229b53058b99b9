#include "parse/album_details.h"

#include "parse/html_readers.h"

namespace albumhound {

bool ReadAlbumDetails(QByteArray& details, AlbumDetails* values) {
  return HtmlReaders<FastCut>::ReadAlbumDetails(details, values);
}

TrackEntry ReadTrackRow(QByteArray& details) {
  return HtmlReaders<FastCut>::ReadTrackRow(details);
}

}  // namespace albumhound

#include "parse/album_details.h"

#include "parse/html_readers.h"

namespace albumhound {

bool ReadAlbumDetails(QByteArray& details, AlbumDetails* values) {
  QByteArrayView view = details;
  const bool found = HtmlReaders<FastCut>::ReadAlbumDetails(view, values);
  details.remove(0, details.size() - view.size());
  return found;
}

TrackEntry ReadTrackRow(QByteArray& details) {
  return ConsumeWith(details, HtmlReaders<FastCut>::ReadTrackRow);
}

}  // namespace albumhound

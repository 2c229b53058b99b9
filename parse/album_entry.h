#ifndef ALBUMHOUND_PARSE_ALBUM_ENTRY_H_
#define ALBUMHOUND_PARSE_ALBUM_ENTRY_H_

#include <QByteArray>
#include <vector>

#include "parse/album_details.h"

namespace albumhound {

// Albums with a larger track count are not read (like a count of 0): no real
// album has that many, and each would fill the tree with empty tracks.
inline constexpr int kMaxTrackCount = 999;

// One album as read from a result page; texts trimmed, as the page has them.
struct AlbumEntry {
  QByteArray Artist;
  QByteArray Title;  // may be empty
  AlbumDetails Details;
  // TextToInt(Details.TrackCount) entries when that is positive, else none.
  std::vector<TrackEntry> Tracks;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_ALBUM_ENTRY_H_

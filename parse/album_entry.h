#ifndef ALBUMHOUND_PARSE_ALBUM_ENTRY_H_
#define ALBUMHOUND_PARSE_ALBUM_ENTRY_H_

#include <QByteArray>
#include <QList>

#include "parse/album_details.h"

namespace albumhound {

// Albums with a larger track count are not added (like a count of 0).
inline constexpr int kMaxTrackCount = 999;

// One album as read from a result page; texts trimmed, as the page has them.
struct AlbumEntry {
  QByteArray Artist;
  QByteArray Title;  // may be empty
  int TrackCount = 0;
  QByteArray TotalTime;
  QByteArray Year;
  QByteArray Genre;
  QList<TrackEntry> Tracks;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_ALBUM_ENTRY_H_

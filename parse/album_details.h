#ifndef ALBUMHOUND_PARSE_ALBUM_DETAILS_H_
#define ALBUMHOUND_PARSE_ALBUM_DETAILS_H_

#include <QByteArray>

#include "parse/html_text.h"

namespace albumhound {

// The labelled values of an album's details cell, each the first word after
// its label, trimmed.
struct AlbumDetails {
  QByteArray TrackCount;
  QByteArray TotalTime;
  QByteArray Year;
  QByteArray Genre;
};

// One track row: number (before the first "."), title and time, trimmed.
struct TrackEntry {
  QByteArray Number;
  QByteArray Title;
  QByteArray Time;
};

// Reads the details cell from the front of the details table and skips the
// cell and the row after it. False, with nothing else read, when the cell is
// empty.
bool ReadAlbumDetails(TextCuts& details, AlbumDetails* values);
// Reads the next track row; a missing row gives three empty texts.
void ReadTrackRow(TextCuts& details, TrackEntry* track);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_ALBUM_DETAILS_H_

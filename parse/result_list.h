#ifndef ALBUMHOUND_PARSE_RESULT_LIST_H_
#define ALBUMHOUND_PARSE_RESULT_LIST_H_

#include <QByteArray>
#include <QList>

#include "catalogue/catalogue_tree.h"
#include "parse/album_details.h"
#include "search/search_run.h"
#include "search/search_window.h"

namespace albumhound {

// Albums with a larger track count are not added (like a count of 0).
inline constexpr int kMaxTrackCount = 999;

// One album as read from a result page.
struct AlbumEntry {
  QByteArray Artist;
  QByteArray Title;
  int TrackCount = 0;
  QByteArray TotalTime;
  QByteArray Year;
  QByteArray Genre;
  QList<TrackEntry> Tracks;
};

// Header readers; each consumes the page up to and including its marker.
// Drops the page through "One list" and the byte after it; false (page
// unchanged) when the marker is missing.
bool SkipToList(QByteArray& page);
// The count before " result(s) found displayed on"; 0 when it is missing.
int ReadResultCount(QByteArray& page);
// The number before "page(s)."; 0 when it is missing.
int ReadPageCount(QByteArray& page);

// Reads the next album block from the front of `page` and, when it is
// complete, adds artist, album and track nodes to the window's tree and
// applies the word test (which may clear run.KeepParsing).
void ParseNextAlbum(SearchWindow& window, SearchRun& run, QByteArray& page);

// The first top-level node whose cell 0 equals `artist` ignoring the case of
// a-z only, or null.
CatalogueNode* FindArtistNode(const CatalogueTree& tree,
                              const QByteArray& artist);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_RESULT_LIST_H_

#ifndef ALBUMHOUND_PARSE_RESULT_LIST_H_
#define ALBUMHOUND_PARSE_RESULT_LIST_H_

#include <QByteArray>

#include "catalogue/catalogue_tree.h"
#include "parse/album_entry.h"
#include "search/search_run.h"
#include "search/search_window.h"

namespace albumhound {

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

// Adds a complete album under its artist (found or new), as ParseNextAlbum
// does, and applies the word test.
void AddAlbum(SearchWindow& window, SearchRun& run, const AlbumEntry& album);

// The status text shown when an album heading has been read.
QString FoundStatus(const QByteArray& title);

// The first top-level node whose cell 0 equals `artist` ignoring the case of
// a-z only, or null.
CatalogueNode* FindArtistNode(const CatalogueTree& tree,
                              const QByteArray& artist);

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_RESULT_LIST_H_

#ifndef ALBUMHOUND_SEARCH_ALBUM_NODES_H_
#define ALBUMHOUND_SEARCH_ALBUM_NODES_H_

#include <QByteArray>
#include <QString>

#include "catalogue/catalogue_tree.h"
#include "parse/album_entry.h"
#include "parse/result_list.h"
#include "search/search_run.h"
#include "search/search_window.h"
#include "search/status_texts.h"

namespace albumhound {

// Reads the next album block of the page (run.Album holds it)
// and, when it is complete, adds its artist, album and track nodes to the
// window's tree and applies the word test, which may clear run.KeepParsing.
// A heading read shows the "found" status.
void ParseNextAlbum(SearchWindow& window, SearchRun& run, AlbumReader& page);

// The first top-level node whose cell 0 equals `artist` ignoring the case of
// a-z only, or null.
CatalogueNode* FindArtistNode(const CatalogueTree& tree,
                              const QByteArray& artist);

// Adds a complete album under its artist (found or new) and applies the word
// test, as ParseNextAlbum does; for albums from other sources.
void AddAlbum(SearchWindow& window, SearchRun& run, const AlbumEntry& album);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_ALBUM_NODES_H_

/*
 * Turns an album read from a result page into catalogue nodes: the artist at the top level, the
 * album below it and the tracks below the album. ParseNextAlbum reads into run.Album, shows the
 * title as status and passes a full album on to AddAlbum, which reuses the artist's node if
 * FindArtistNode finds one.
 */
#include "search/album_nodes.h"

#include <QString>
#include <utility>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "common/text.h"
#include "parse/album_entry.h"
#include "parse/html_text.h"
#include "parse/result_list.h"
#include "search/result_filter.h"

namespace albumhound {

CatalogueNode* FindArtistNode(const CatalogueTree& tree,
                              const QByteArray& artist) {
  const QByteArray wanted = UpperAscii(artist);
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextSibling(node)) {
    // Compares the name cell, which AddAlbum may have respelled, and not the node's record. The
    // first match wins.
    if (UpperAscii(ToAnsi(tree.GetCell(node, kName))) == wanted) return node;
  }
  return nullptr;
}

void AddAlbum(SearchWindow& window, SearchRun& run, const AlbumEntry& album) {
  CatalogueTree& tree = window.Tree();
  // An existing artist shows the spelling of its newest album; its record
  // keeps the first one.
  CatalogueNode* artist = FindArtistNode(tree, album.Artist);
  if (artist == nullptr) {
    NodeCells cells;
    cells[kName] = ToWide(album.Artist);
    artist = tree.AddNode(nullptr, std::move(cells), album.Artist);
  } else {
    tree.SetCell(artist, kName, ToWide(album.Artist));
  }

  const AlbumDetails& details = album.Details;
  NodeCells cells;
  cells[kName] = ToWide(album.Title);
  // The cell stays empty for a year that reads as 0 or less.
  if (TextToInt(details.Year) >= 1) cells[kYearNumber] = ToWide(details.Year);
  cells[kTime] = ToWide(details.TotalTime);
  cells[kGenre] = ToWide(details.Genre);
  CatalogueNode* node = tree.AddNode(artist, std::move(cells), album.Title);

  for (const TrackEntry& track : album.Tracks) {
    NodeCells track_cells;
    track_cells[kName] = ToWide(track.Title);
    // Track rows show their number in the column that holds the year on album rows.
    track_cells[kYearNumber] = ToWide(track.Number);
    track_cells[kTime] = ToWide(track.Time);
    tree.AddNode(node, std::move(track_cells), track.Title);
  }
  // Runs after the tracks are added, so the node passed on already has its children.
  ApplyWordTest(window, run,
                window.Mode() == SearchMode::kArtist ? artist : node);
}

void ParseNextAlbum(SearchWindow& window, SearchRun& run, AlbumReader& page) {
  const AlbumRead read = page.ReadNext(&run.Album);
  // Returns before the status changes, so the previous text stays.
  if (read == AlbumRead::kNoHeading) return;
  window.SetStatusText(FoundStatus(run.Album.Title));
  if (read == AlbumRead::kAlbum) AddAlbum(window, run, run.Album);
}

}  // namespace albumhound

/*
 * Writes releases into the catalogue tree, one album node with a child per track. AddReleaseNode
 * makes the album and ReplaceReleaseNode refills an existing one; both take the cells from
 * AlbumCells and the children from AddTracks, so they show a release alike.
 */
#include "search/musicbrainz_nodes.h"

#include <utility>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound {
namespace {

// As the tree shows a text of a result page: through the code page.
QString Shown(const QString& text) { return ToWide(ToAnsi(text)); }

NodeCells AlbumCells(const MusicBrainzRelease& release) {
  NodeCells cells;
  cells[kName] = Shown(release.title);
  // The year cell stays as NodeCells made it unless the year reads as 1 or more.
  if (TextToInt(ToAnsi(release.year)) >= 1) {
    cells[kYearNumber] = Shown(release.year);
  }
  cells[kTime] = Shown(release.total_time);
  cells[kGenre] = Shown(release.genre);
  return cells;
}

void AddTracks(CatalogueTree& tree, CatalogueNode* album,
               const MusicBrainzRelease& release) {
  int number = 0;
  for (const MusicBrainzTrack& track : release.tracks) {
    NodeCells cells;
    cells[kName] = Shown(track.title);
    cells[kYearNumber] = QString::number(++number);
    cells[kTime] = Shown(track.time);
    tree.AddNode(album, std::move(cells), ToAnsi(track.title));
  }
}

}  // namespace

CatalogueNode* AddArtistNode(CatalogueTree& tree, const QString& name) {
  NodeCells cells;
  cells[kName] = Shown(name);
  return tree.AddNode(nullptr, std::move(cells), ToAnsi(name));
}

CatalogueNode* AddReleaseNode(CatalogueTree& tree, CatalogueNode* artist,
                              const MusicBrainzRelease& release) {
  CatalogueNode* album =
      tree.AddNode(artist, AlbumCells(release), ToAnsi(release.title));
  AddTracks(tree, album, release);
  return album;
}

void ReplaceReleaseNode(CatalogueTree& tree, CatalogueNode* album,
                        const MusicBrainzRelease& release) {
  const NodeCells cells = AlbumCells(release);
  // Every column is written, unset ones too, so that a former year does not stay when the new
  // release has none.
  for (int column = 0; column < int(cells.size()); ++column) {
    tree.SetCell(album, column, cells[size_t(column)]);
  }
  while (CatalogueNode* track = tree.FirstChild(album)) tree.DeleteNode(track);
  // Numbering starts at 1 again, so the old tracks have to be gone by now.
  AddTracks(tree, album, release);
}

}  // namespace albumhound

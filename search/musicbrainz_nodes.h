#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_NODES_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_NODES_H_

#include <QString>

#include "catalogue/catalogue_tree.h"
#include "search/musicbrainz_json.h"

namespace albumhound {

// The catalogue nodes of the MusicBrainz source, with the cells an album of
// a result page gets. No word test here: the source tests the service's
// names before, the way the service matches them.

// A new artist node at the top: artists of one name stay apart.
CatalogueNode* AddArtistNode(CatalogueTree& tree, const QString& name);

// `release` as an album under `artist`, its tracks numbered from 1 across
// its media; gives the album node.
CatalogueNode* AddReleaseNode(CatalogueTree& tree, CatalogueNode* artist,
                              const MusicBrainzRelease& release);

// The album node shows `release` instead: its cells and its tracks.
void ReplaceReleaseNode(CatalogueTree& tree, CatalogueNode* album,
                        const MusicBrainzRelease& release);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_NODES_H_

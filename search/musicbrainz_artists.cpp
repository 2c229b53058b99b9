/*
 * Picks the artists to show from a search reply and names them so that namesakes can be told
 * apart. ArtistNodeName compares only within the list it is given, so it needs the finished one
 * from TakeArtists.
 */
#include "search/musicbrainz_artists.h"

#include <QSet>
#include <algorithm>
#include <utility>

#include "search/musicbrainz_words.h"

namespace albumhound {

std::vector<MusicBrainzArtist> TakeArtists(std::vector<MusicBrainzArtist> hits,
                                           const QStringList& words, int most) {
  std::vector<MusicBrainzArtist> taken;
  QSet<QString> ids;
  for (MusicBrainzArtist& hit : hits) {
    if (ids.contains(hit.id)) continue;
    QStringList names{hit.name};
    if (!hit.sort_name.isEmpty()) names.append(hit.sort_name);
    names.append(hit.aliases);
    if (!PassesMusicBrainzWordTest(words, names)) continue;
    // The id is noted only for a hit that passed, and before the move below empties it.
    ids.insert(hit.id);
    taken.push_back(std::move(hit));
  }
  std::stable_sort(taken.begin(), taken.end(),
                   [](const MusicBrainzArtist& a, const MusicBrainzArtist& b) {
                     return a.score > b.score;
                   });
  // Cuts after the sort, so the lowest scores go: scores 90, 100, 90 with `most` 2 leave 100 and
  // the first 90. A negative `most` counts as 0.
  if (taken.size() > size_t(std::max(most, 0)))
    taken.resize(size_t(std::max(most, 0)));
  return taken;
}

QString ArtistNodeName(const MusicBrainzArtist& artist,
                       const std::vector<MusicBrainzArtist>& taken) {
  if (artist.disambiguation.isEmpty()) return artist.name;
  const QString name = FoldMusicBrainzText(artist.name);
  for (const MusicBrainzArtist& other : taken) {
    // The id test skips the artist itself, which is in the list too.
    if (other.id != artist.id && FoldMusicBrainzText(other.name) == name) {
      return artist.name + QStringLiteral(" (") + artist.disambiguation + u')';
    }
  }
  return artist.name;
}

}  // namespace albumhound

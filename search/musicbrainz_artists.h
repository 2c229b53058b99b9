#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_ARTISTS_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_ARTISTS_H_

#include <QString>
#include <QStringList>
#include <vector>

#include "search/musicbrainz_json.h"

namespace albumhound {

// The artists an artist search takes from the service's hits: those whose
// name, sort name or one of whose aliases passes the word test
// (PassesMusicBrainzWordTest), each id once, the best score first (equal
// scores in the service's order), at most `most`.
std::vector<MusicBrainzArtist> TakeArtists(std::vector<MusicBrainzArtist> hits,
                                           const QStringList& words, int most);

// The name the catalogue shows for `artist`, one of `taken`: its name, with
// its disambiguation in brackets when another of them has the same name
// ("Fred (US barbershop quartet)").
QString ArtistNodeName(const MusicBrainzArtist& artist,
                       const std::vector<MusicBrainzArtist>& taken);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_ARTISTS_H_

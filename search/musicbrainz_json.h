#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_JSON_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_JSON_H_

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "search/musicbrainz_query.h"

namespace albumhound {

// Readers of the MusicBrainz web service's JSON answers. Each takes the raw
// body and gives plain records, or nullopt when the body is not the JSON
// object that the request answers with (not JSON at all, too deep, the
// wrong kind of value where the list of hits or releases belongs). Inside a
// good answer every field may be missing, null or of the wrong type: a text
// then reads as empty, a number as 0. Texts come with every control
// character (NUL and line breaks among them) turned into a blank. At most
// kMusicBrainzPageSize hits or releases of one answer are taken.

// Releases with more tracks than this are left out whole.
inline constexpr int kMaxReleaseTracks = 999;
// Longer track lengths are taken as unknown: no album track lasts 100 hours.
inline constexpr double kLongestTrackMs = 100.0 * 3600 * 1000;

struct MusicBrainzArtist {
  QString id;
  QString name;
  QString sort_name;
  QString disambiguation;  // what tells artists of one name apart
  QStringList aliases;     // the aliases' names and sort names
  int score = 0;
};

// Audio tracks only: a CD player shows neither the video recordings of a
// release nor its data tracks, so they are not read.
struct MusicBrainzTrack {
  QString title;  // the track's, else its recording's
  QString time;   // "m:ss" from the length in ms; empty when unknown
};

struct MusicBrainzMedium {
  QString format;  // "CD", "Digital Media", "12\" Vinyl"...; or empty
  int track_count = 0;
  int listed = -1;  // the track entries the answer holds; -1: none given
};

// One release, ready for the catalogue.
struct MusicBrainzRelease {
  QString id;
  QString title;
  QString artist;  // the credited artists with their join phrases
  // The first credited artist's id and disambiguation: the credit's name
  // may be shared by other artists.
  QString artist_id;
  QString artist_disambiguation;
  QString year;        // its group's first year, else its own; or empty
  QString total_time;  // the sum of the known track times, "73:05"; or empty
  QString genre;
  int score = 0;   // searches only
  QString status;  // "Official", "Promotion"...; or empty
  QString date;    // "1973-03-01", "1973" or empty
  QString group_id;
  QString group_type;  // the group's primary type, "Album"...; or empty
  std::vector<MusicBrainzMedium> media;
  std::vector<MusicBrainzTrack> tracks;  // numbered across media from 1
};

// {"count":…, "offset":…, "artists":[{"id", "name", "sort-name",
// "disambiguation", "aliases":[{"name", "sort-name"}…], "score"}, …]}
std::optional<std::vector<MusicBrainzArtist>> ReadArtistSearch(
    const QByteArray& body);

// {"release-count":N, "release-offset":k, "releases":[…]}: the releases
// that read (see ReadRelease), and what the page says of the
// total and of where it starts. `returned` counts every entry the page
// held, usable or not, so that paging moves on past a broken entry. A
// missing or too small count is taken as offset + returned.
struct MusicBrainzReleasePage {
  int release_count = 0;
  int offset = 0;
  int returned = 0;
  std::vector<MusicBrainzRelease> releases;
};
std::optional<MusicBrainzReleasePage> ReadArtistReleases(
    const QByteArray& body);

// {"count":…, "releases":[{"id", "title", "score", "artist-credit",
// "status", "date", "release-group", "media":[{"format", "track-count"}]},
// …]}: each hit without tracks.
std::optional<std::vector<MusicBrainzRelease>> ReadReleaseSearch(
    const QByteArray& body);

// One release object (a lookup answer). nullopt also when the release is
// not a whole album: media or tracks that are not lists of objects, or
// more than kMaxReleaseTracks. A release that lists no track reads, without
// tracks: its group may have no better edition.
std::optional<MusicBrainzRelease> ReadRelease(const QByteArray& body);

// Milliseconds as the catalogue shows a time: minutes, ":" and two digits
// of seconds, rounded to the nearest second ("4:05", "73:05").
QString MillisecondsText(qint64 ms);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_JSON_H_

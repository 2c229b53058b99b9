#include "search/musicbrainz_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLatin1StringView>
#include <algorithm>
#include <climits>
#include <cmath>

// A browsed release, as far as it is read here (lookups answer one such
// object, searches a list of them whose media have no "tracks"):
//
//   {"id":"…", "title":"Animals", "status":"Official", "date":"1977-01-23",
//    "artist-credit":[{"name":"Pink Floyd", "joinphrase":""}],
//    "release-group":{"id":"…", "primary-type":"Album",
//      "first-release-date":"1977", "genres":[…]},
//    "genres":[{"name":"rock", "count":3}],
//    "media":[{"position":1, "format":"CD", "track-count":1,
//      "tracks":[{"position":1, "number":"1", "title":"Dogs",
//      "length":1024000, "recording":{"title":"Dogs", "length":1024000,
//      "video":false}}], "data-tracks":[…]}]}

namespace albumhound {
namespace {

QJsonValue Field(const QJsonObject& o, const char* key) {
  return o.value(QLatin1StringView(key));
}

QString CleanText(QString text) {
  for (QChar& c : text) {
    if (c.unicode() < 32 || c.unicode() == 0x7F) c = u' ';
  }
  return text;
}

// A string field; anything else reads as empty.
QString Text(const QJsonObject& o, const char* key) {
  const QJsonValue v = Field(o, key);
  return v.isString() ? CleanText(v.toString()) : QString();
}

int Integer(const QJsonObject& o, const char* key) {
  const QJsonValue v = Field(o, key);
  if (!v.isDouble()) return 0;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d < 0) return 0;
  return d >= 2147483647.0 ? 2147483647 : static_cast<int>(d);
}

// A track length in ms, or -1 when it is missing, null or not a length.
qint64 Length(const QJsonObject& o) {
  const QJsonValue v = Field(o, "length");
  if (!v.isDouble()) return -1;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d < 0 || d > kLongestTrackMs) return -1;
  return static_cast<qint64>(d);
}

std::optional<QJsonObject> ParseObject(const QByteArray& body) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    return std::nullopt;
  }
  return doc.object();
}

// The first four characters when they are digits.
QString YearOf(const QString& date) {
  if (date.size() < 4) return QString();
  for (int i = 0; i < 4; ++i) {
    if (date[i] < u'0' || date[i] > u'9') return QString();
  }
  return date.left(4);
}

// The name of the most-counted genre; the first of equal counts.
QString TopGenre(const QJsonValue& genres) {
  QString best;
  int best_count = -1;
  for (const QJsonValue& g : genres.toArray()) {
    const QJsonObject genre = g.toObject();
    const QString name = Text(genre, "name").trimmed();
    const int count = Integer(genre, "count");
    if (!name.isEmpty() && count > best_count) {
      best = name;
      best_count = count;
    }
  }
  return best;
}

QString CreditedArtist(const QJsonValue& credits) {
  QString out;
  for (const QJsonValue& c : credits.toArray()) {
    const QJsonObject credit = c.toObject();
    QString name = Text(credit, "name");
    if (name.isEmpty()) name = Text(Field(credit, "artist").toObject(), "name");
    out += name + Text(credit, "joinphrase");
  }
  return out.trimmed();
}

// Reads the media and the audio tracks of every medium in order into
// `release`; false when the media are not lists of objects or hold too many
// tracks. Data tracks come apart from "tracks" and are not read.
bool ReadTracks(const QJsonObject& o, MusicBrainzRelease& release) {
  const QJsonValue media = Field(o, "media");
  if (media.isUndefined() || media.isNull()) return true;
  if (!media.isArray()) return false;
  qint64 total_ms = 0;
  bool any_length = false;
  for (const QJsonValue& m : media.toArray()) {
    if (!m.isObject()) return false;
    const QJsonObject medium = m.toObject();
    MusicBrainzMedium seen{Text(medium, "format").trimmed(),
                           Integer(medium, "track-count")};
    const QJsonValue tracks = Field(medium, "tracks");
    if (tracks.isUndefined() || tracks.isNull()) {
      release.media.push_back(std::move(seen));
      continue;
    }
    if (!tracks.isArray()) return false;
    const QJsonArray list = tracks.toArray();
    if (release.tracks.size() + size_t(list.size()) > kMaxReleaseTracks) {
      return false;
    }
    seen.listed = int(list.size());
    if (Field(medium, "track-count").isUndefined()) {
      seen.track_count = seen.listed;
    }
    release.media.push_back(std::move(seen));
    for (const QJsonValue& t : list) {
      if (!t.isObject()) return false;
      const QJsonObject track = t.toObject();
      const QJsonObject recording = Field(track, "recording").toObject();
      if (Field(recording, "video").toBool(false)) continue;
      MusicBrainzTrack entry;
      entry.title = Text(track, "title");
      if (entry.title.isEmpty()) entry.title = Text(recording, "title");
      qint64 ms = Length(track);
      if (ms < 0) ms = Length(recording);
      if (ms >= 0) {
        entry.time = MillisecondsText(ms);
        // The total adds the times as shown, so it matches the tracks.
        total_ms += (ms + 500) / 1000 * 1000;
        any_length = true;
      }
      release.tracks.push_back(std::move(entry));
    }
  }
  if (any_length) release.total_time = MillisecondsText(total_ms);
  return true;
}

// The head of a release: what searches give too.
MusicBrainzRelease ReleaseHead(const QJsonObject& o) {
  MusicBrainzRelease release;
  release.id = Text(o, "id");
  release.title = Text(o, "title").trimmed();
  release.artist = CreditedArtist(Field(o, "artist-credit"));
  const QJsonObject first =
      Field(Field(o, "artist-credit").toArray().at(0).toObject(), "artist")
          .toObject();
  release.artist_id = Text(first, "id").trimmed();
  release.artist_disambiguation = Text(first, "disambiguation").trimmed();
  release.score = Integer(o, "score");
  release.status = Text(o, "status").trimmed();
  release.date = Text(o, "date").trimmed();
  const QJsonObject group = Field(o, "release-group").toObject();
  release.group_id = Text(group, "id");
  release.group_type = Text(group, "primary-type").trimmed();
  // The album's year is its first, not that of a later edition.
  release.year = YearOf(Text(group, "first-release-date"));
  if (release.year.isEmpty()) release.year = YearOf(release.date);
  return release;
}

std::optional<MusicBrainzRelease> WholeRelease(const QJsonObject& o) {
  MusicBrainzRelease release = ReleaseHead(o);
  const QJsonObject group = Field(o, "release-group").toObject();
  release.genre = TopGenre(Field(o, "genres"));
  if (release.genre.isEmpty()) release.genre = TopGenre(Field(group, "genres"));
  if (!ReadTracks(o, release)) return std::nullopt;
  return release;
}

// The list under `key`, when it is one.
std::optional<QJsonArray> List(const QJsonObject& o, const char* key) {
  const QJsonValue v = Field(o, key);
  if (!v.isArray()) return std::nullopt;
  return v.toArray();
}

}  // namespace

QString MillisecondsText(qint64 ms) {
  if (ms < 0) return QString();
  const qint64 seconds = (ms + 500) / 1000;
  return QString::number(seconds / 60) + u':' +
         QString::number(seconds % 60).rightJustified(2, u'0');
}

std::optional<std::vector<MusicBrainzArtist>> ReadArtistSearch(
    const QByteArray& body) {
  const std::optional<QJsonObject> o = ParseObject(body);
  if (!o) return std::nullopt;
  const std::optional<QJsonArray> artists = List(*o, "artists");
  if (!artists) return std::nullopt;
  std::vector<MusicBrainzArtist> out;
  for (const QJsonValue& a : *artists) {
    if (out.size() >= size_t(kMusicBrainzPageSize)) break;
    const QJsonObject artist = a.toObject();
    MusicBrainzArtist hit;
    hit.id = Text(artist, "id");
    hit.name = Text(artist, "name").trimmed();
    hit.sort_name = Text(artist, "sort-name").trimmed();
    hit.disambiguation = Text(artist, "disambiguation").trimmed();
    hit.score = Integer(artist, "score");
    if (hit.id.isEmpty() || hit.name.isEmpty()) continue;
    for (const QJsonValue& entry : Field(artist, "aliases").toArray()) {
      for (const char* key : {"name", "sort-name"}) {
        const QString alias = Text(entry.toObject(), key).trimmed();
        if (!alias.isEmpty() && !hit.aliases.contains(alias)) {
          hit.aliases.append(alias);
        }
      }
    }
    out.push_back(std::move(hit));
  }
  return out;
}

std::optional<MusicBrainzReleasePage> ReadArtistReleases(
    const QByteArray& body) {
  const std::optional<QJsonObject> o = ParseObject(body);
  if (!o) return std::nullopt;
  const std::optional<QJsonArray> releases = List(*o, "releases");
  if (!releases) return std::nullopt;
  MusicBrainzReleasePage page;
  page.release_count = Integer(*o, "release-count");
  // No real offset comes near this; the count below stays an int.
  page.offset =
      std::min(Integer(*o, "release-offset"), INT_MAX - kMusicBrainzPageSize);
  for (const QJsonValue& r : *releases) {
    if (page.returned >= kMusicBrainzPageSize) break;
    ++page.returned;
    if (!r.isObject()) continue;
    if (std::optional<MusicBrainzRelease> release =
            WholeRelease(r.toObject())) {
      page.releases.push_back(std::move(*release));
    }
  }
  // A count that is missing or too small: the page shows there are at least
  // these.
  if (page.release_count - page.offset < page.returned) {
    page.release_count = page.offset + page.returned;
  }
  return page;
}

std::optional<std::vector<MusicBrainzRelease>> ReadReleaseSearch(
    const QByteArray& body) {
  const std::optional<QJsonObject> o = ParseObject(body);
  if (!o) return std::nullopt;
  const std::optional<QJsonArray> releases = List(*o, "releases");
  if (!releases) return std::nullopt;
  std::vector<MusicBrainzRelease> out;
  for (const QJsonValue& r : *releases) {
    if (out.size() >= size_t(kMusicBrainzPageSize)) break;
    if (!r.isObject()) continue;
    MusicBrainzRelease hit = ReleaseHead(r.toObject());
    if (hit.id.isEmpty()) continue;
    // A hit's media give their formats and counts, no tracks; media that do
    // not read are taken as unknown.
    if (!ReadTracks(r.toObject(), hit)) hit.media.clear();
    hit.tracks.clear();
    hit.total_time.clear();
    out.push_back(std::move(hit));
  }
  return out;
}

std::optional<MusicBrainzRelease> ReadRelease(const QByteArray& body) {
  const std::optional<QJsonObject> o = ParseObject(body);
  if (!o) return std::nullopt;
  return WholeRelease(*o);
}

}  // namespace albumhound

/*
 * Gathers the editions of an artist's albums into one entry per release group and keeps the best
 * edition as its representative. Add turns away what is no album, finds the entry through GroupKey
 * and lets IsBetterEdition decide whether the newcomer takes over. The index holds positions in
 * the album list, so entries must keep their places.
 */
#include "search/musicbrainz_release_groups.h"

#include <QLatin1StringView>
#include <tuple>
#include <utility>

namespace albumhound {
namespace {

int StatusRank(const QString& status) {
  if (status.compare(QLatin1StringView("Official"), Qt::CaseInsensitive) == 0) {
    return 0;
  }
  // Add refuses rank 2, so an unknown status still gets in but loses to an official one.
  return status.isEmpty() ? 1 : 2;
}

bool IsCdOrDigitalFormat(const QString& format) {
  // The match minds case and takes any name with "CD" in it, so "CD-R" and "SACD" pass while
  // "SVCD" fails through its "VCD".
  if (format == QLatin1StringView("Digital Media")) return true;
  // Video CDs and CD Video carry pictures, not an album's audio.
  return format.contains(QLatin1StringView("CD")) &&
         !format.contains(QLatin1StringView("VCD")) &&
         !format.contains(QLatin1StringView("CDV"));
}

// An empty year or date sorts after every real one.
QString DateKey(const QString& date) {
  // "~" sorts after the digits. A bare "1973" comes before "1973-03-01", being its prefix.
  return date.isEmpty() ? QStringLiteral("~") : date;
}

// The group's id; a release without one is a group of its own.
QString GroupKey(const MusicBrainzRelease& release) {
  return release.group_id.isEmpty() ? QStringLiteral("release:") + release.id
                                    : release.group_id;
}

}  // namespace

bool IsAlbumGroup(const MusicBrainzRelease& release) {
  return release.group_type.isEmpty() ||
         release.group_type.compare(QLatin1StringView("Album"),
                                    Qt::CaseInsensitive) == 0;
}

bool HasCompleteTrackList(const MusicBrainzRelease& release) {
  if (release.media.empty()) return false;
  for (const MusicBrainzMedium& medium : release.media) {
    if (medium.track_count <= 0) return false;
    // A negative count means the answer listed no tracks, which is no sign of a gap; 10 listed of
    // 12 is one.
    if (medium.listed >= 0 && medium.listed != medium.track_count) {
      return false;
    }
  }
  return true;
}

bool IsCdOrDigital(const MusicBrainzRelease& release) {
  if (release.media.empty()) return false;
  for (const MusicBrainzMedium& medium : release.media) {
    if (!IsCdOrDigitalFormat(medium.format)) return false;
  }
  return true;
}

bool IsBetterEdition(const MusicBrainzRelease& a, const MusicBrainzRelease& b) {
  const auto rank = [](const MusicBrainzRelease& r) {
    // The tuple compares from left to right and false sorts first, so wanted traits are negated.
    // An official CD of 1987 beats an official LP of 1973 when both are complete, as the format
    // counts before the date. Equal ranks give false, so the edition already held stays.
    return std::make_tuple(r.tracks.empty(), StatusRank(r.status),
                           !HasCompleteTrackList(r), !IsCdOrDigital(r),
                           DateKey(r.date));
  };
  return rank(a) < rank(b);
}

EditionAdded MusicBrainzAlbumGroups::Add(MusicBrainzRelease release,
                                         size_t* index) {
  // A bootleg, promotion or pseudo-release is no edition of the artist's
  // discography, though a release the service gives no status may be.
  if (!IsAlbumGroup(release) || StatusRank(release.status) > 1) {
    return EditionAdded::kNotAlbum;
  }
  const QString key = GroupKey(release);
  const auto found = index_.constFind(key);
  if (found == index_.constEnd()) {
    if (index) *index = albums_.size();
    // The size before the push is the new entry's position.
    index_.insert(key, albums_.size());
    albums_.push_back(
        MusicBrainzAlbum{release.group_id, std::move(release), 1});
    return EditionAdded::kNewAlbum;
  }
  if (index) *index = found.value();
  MusicBrainzAlbum& album = albums_[found.value()];
  ++album.editions;
  // The earliest year of all editions is kept apart from the representative: if 1977 is held and a
  // better edition says 1994, the album still shows 1977. It is picked before the move below
  // empties the release.
  QString year = album.release.year;
  if (DateKey(release.year) < DateKey(year)) year = release.year;
  const bool better = IsBetterEdition(release, album.release);
  if (better) album.release = std::move(release);
  album.release.year = year;
  return better ? EditionAdded::kRepresentative : EditionAdded::kOther;
}

// A refused release also gives true here when another edition of its group was added.
bool MusicBrainzAlbumGroups::Has(const MusicBrainzRelease& release) const {
  return index_.contains(GroupKey(release));
}

}  // namespace albumhound

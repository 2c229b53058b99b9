#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_RELEASE_GROUPS_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_RELEASE_GROUPS_H_

#include <QHash>
#include <QString>
#include <vector>

#include "search/musicbrainz_json.h"

namespace albumhound {

// An album of the MusicBrainz source is a release group, not a release:
// its editions (reissues, remasters, other countries) are one album, shown
// through one representative edition and with the group's first year.

// Whether the release's group is an album: primary type Album, whatever its
// secondary types (compilation, live, soundtrack), or no type given.
bool IsAlbumGroup(const MusicBrainzRelease& release);

// Every medium is known and has tracks, and where the answer lists them, it
// lists them all.
bool HasCompleteTrackList(const MusicBrainzRelease& release);
// Every medium is a CD of some kind or digital media.
bool IsCdOrDigital(const MusicBrainzRelease& release);

// Whether `a` represents its group better than `b`. In this order: one
// with tracks before one that lists none (a search hit lists none); an
// official release before one without a status before any other status
// (promotion, bootleg...); a complete track list before an incomplete one;
// CD or digital media before others; the earlier date before the later, a
// missing date last. Equal ranks keep the edition seen first.
bool IsBetterEdition(const MusicBrainzRelease& a, const MusicBrainzRelease& b);

struct MusicBrainzAlbum {
  QString group_id;
  // The representative edition, its year that of the album: the group's
  // first year, else the earliest year of the editions seen.
  MusicBrainzRelease release;
  int editions = 0;
};

// What became of an edition given to MusicBrainzAlbumGroups::Add.
enum class EditionAdded {
  kNotAlbum,        // its group is not an album, or it is a bootleg,
                    // promotion or pseudo-release; nothing kept
  kNewAlbum,        // the first edition of its group: a new album
  kRepresentative,  // it represents its album now
  kOther,           // another edition of an album; its year may be earlier
};

// The albums of a stream of releases, in the order their groups first
// appear.
class MusicBrainzAlbumGroups {
 public:
  // Adds an edition to its group, a new group at the end; a release without
  // a group id stands alone. `index`, when given, receives the album's
  // place in Albums().
  EditionAdded Add(MusicBrainzRelease release, size_t* index = nullptr);
  const std::vector<MusicBrainzAlbum>& Albums() const { return albums_; }
  // Whether the release's group has an album already.
  bool Has(const MusicBrainzRelease& release) const;

 private:
  std::vector<MusicBrainzAlbum> albums_;
  QHash<QString, size_t> index_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_RELEASE_GROUPS_H_

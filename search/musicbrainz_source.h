#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_SOURCE_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_SOURCE_H_

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "search/album_source.h"
#include "search/json_fetcher.h"
#include "search/musicbrainz_json.h"
#include "search/musicbrainz_rate.h"
#include "search/musicbrainz_release_groups.h"
#include "search/search_mode.h"
#include "settings/settings.h"

namespace albumhound {

// The service's name in status lines.
inline constexpr char kMusicBrainzName[] = "MusicBrainz";
// At most this many artists are read in artist mode, the best first.
inline constexpr int kMusicBrainzArtists = 5;
// Artist hits asked for, so that enough of them can pass the word test.
inline constexpr int kMusicBrainzArtistHits = 25;

// The MusicBrainz web service at settings.MusicBrainzUrl. An album is a
// release group, shown through one representative edition
// (MusicBrainzAlbumGroups) with the group's first year.
//
// Artist mode searches artists by name, alias and sort name and takes those
// that pass the service's word test (TakeArtists), the best score first, at
// most kMusicBrainzArtists, each under a node of its own. Each artist's
// albums, of any status, are browsed page by page and grouped; an album is
// shown when its group first appears and shows a better edition when a later
// page brings one. The artist's paging ends with its releases or on the page
// where the album limit is reached. Its count is the albums seen plus the
// releases not yet seen. Title mode (and no mode) searches releases by
// their title words, groups the hits that pass the word test and looks up
// each album's representative, shown under a node per first credited
// artist (its id; the disambiguation added when two of them share a name);
// one lookup that fails is left out, and the final line says so. The progress
// bar counts requests. Requests keep to settings.MusicBrainzRate per second
// (`clock` measures and waits); a 503 or 429 answer is tried again after its
// Retry-After (else 2 s, doubling), at most kServiceTries times in all, and the
// status line says so.
class MusicBrainzSource : public AlbumSource {
 public:
  MusicBrainzSource(JsonFetcher& fetcher, const Settings& settings,
                    PaceClock& clock);

  QString ServiceName() const override;
  QByteArray FirstRequest(const QString& words, SearchMode mode) override;
  Answer Ask(const QByteArray& request, SourceRun& run) override;
  FirstRead ReadFirst(QByteArray body, SourceRun& run) override;
  QByteArray NextRequest(SourceRun& run) override;
  bool Read(Answer answer, SourceRun& run) override;

 private:
  FirstRead ReadArtists(const QByteArray& body, SourceRun& run);
  FirstRead ReadReleases(const QByteArray& body, SourceRun& run);
  bool ReadArtistPage(Answer answer, SourceRun& run);
  bool ReadLookup(Answer answer, SourceRun& run);
  // Shows an edition browsed for the current artist.
  void Show(MusicBrainzRelease release, SourceRun& run);
  void NextArtist();

  JsonFetcher& fetcher_;
  RateKeeper rate_;
  const QByteArray base_;
  bool artist_mode_ = false;
  int requests_ = 0;
  int expected_requests_ = 0;
  size_t next_ = 0;  // the artist or album asked for next
  // Artist mode: the artists taken.
  std::vector<MusicBrainzArtist> artists_;
  int offset_ = 0;
  bool first_page_ = true;
  int release_count_ = 0;  // of the current artist, from its first page
  qint64 skipped_ = 0;     // releases past the limit or a Stop
  qint64 found_ = 0;       // albums of the artists before the current one
  qint64 announced_ = 0;   // the count the status line gave last
  MusicBrainzAlbumGroups groups_;  // of the current artist, or the hits
  CatalogueNode* artist_node_ = nullptr;
  std::vector<CatalogueNode*> album_nodes_;  // by the place in groups_
  // Title mode; artists_ holds the credited artists of the albums shown.
  size_t wanted_ = 0;
  QHash<QString, CatalogueNode*> title_artist_nodes_;  // by artist id
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_SOURCE_H_

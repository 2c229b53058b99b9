#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_SOURCE_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_SOURCE_H_

#include <QByteArray>
#include <QString>
#include <vector>

#include "search/album_source.h"
#include "search/json_fetcher.h"
#include "search/musicbrainz_json.h"
#include "search/musicbrainz_rate.h"
#include "search/search_mode.h"
#include "settings/settings.h"

namespace albumhound {

// The service's name in status lines.
inline constexpr char kMusicBrainzName[] = "MusicBrainz";
// At most this many artists are read in artist mode, the best first.
inline constexpr int kMusicBrainzArtists = 5;
// Artist hits asked for, so that enough of them can pass the word test.
inline constexpr int kMusicBrainzArtistHits = 25;

// The MusicBrainz web service at settings.MusicBrainzUrl.
//
// Artist mode searches artists and takes those whose names pass the word
// test, the best score first, at most kMusicBrainzArtists, each with its
// official albums, page by page. Title mode (and no mode) searches releases
// and looks up each whose title passes the word test; one lookup that fails
// is left out, and the final line says so. The progress bar counts
// requests. Requests keep to settings.MusicBrainzRate per second (`clock`
// measures and waits); a 503 or 429 answer is tried again after its
// Retry-After (else 2 s, doubling), at most kServiceTries times in all, and
// the status line says so.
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
  void Add(const MusicBrainzRelease& release, SourceRun& run);

  JsonFetcher& fetcher_;
  RateKeeper rate_;
  const QByteArray base_;
  bool artist_mode_ = false;
  int requests_ = 0;
  int expected_requests_ = 0;
  size_t next_ = 0;  // the artist or release asked for next
  // Artist mode.
  std::vector<MusicBrainzArtist> artists_;
  int offset_ = 0;
  bool first_page_ = true;
  qint64 found_ = 0;
  // Title mode.
  std::vector<MusicBrainzRelease> releases_;
  size_t wanted_ = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_SOURCE_H_

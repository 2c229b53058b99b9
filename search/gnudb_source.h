#ifndef ALBUMHOUND_SEARCH_GNUDB_SOURCE_H_
#define ALBUMHOUND_SEARCH_GNUDB_SOURCE_H_

#include <QByteArray>
#include <QSet>
#include <QString>
#include <deque>

#include "search/album_source.h"
#include "search/gnudb_page.h"
#include "search/json_fetcher.h"
#include "search/musicbrainz_rate.h"
#include "search/search_mode.h"
#include "search/xmcd_entry.h"
#include "settings/settings.h"

namespace albumhound {

// The service's name in status lines.
inline constexpr char kGnudbName[] = "gnudb";

// gnudb at settings.GnudbUrl: the CD database's entries through its word
// search and its CDDB read. It answers only clients that send their user's
// e-mail address (settings.Contact): without one the source is not ready.
//
// Both modes ask the one search; its pages are read one after the other
// until one holds no hit, the hits reach the count its heading gives, a page
// brings nothing new, or the album limit is reached (whether or not a page
// links to the next). A hit is taken when its artist part (artist mode) or
// its title part (else) holds every search word; each hit taken is read by
// CDDB read, or through the page's link below GnudbUrl when the server has
// no CDDB read (then for the rest of the run). The names, year, genre and
// track times come from the entry; the page's year and genre stand in for
// missing ones, the category for a missing genre. An entry that cannot be
// read (not found, corrupt) is left out and the final line gives the
// server's words; a server error or one the service gives for every entry
// ends the run. An answer that is no result page ends the run with the
// service's words. A 503 is tried again as for MusicBrainz.
class GnudbSource : public AlbumSource {
 public:
  GnudbSource(JsonFetcher& fetcher, const Settings& settings, PaceClock& clock);

  QString ServiceName() const override;
  QString Unready() const override;
  QByteArray FirstRequest(const QString& words, SearchMode mode) override;
  Answer Ask(const QByteArray& request, SourceRun& run) override;
  FirstRead ReadFirst(QByteArray body, SourceRun& run) override;
  QByteArray NextRequest(SourceRun& run) override;
  bool Read(Answer answer, SourceRun& run) override;

 private:
  // Takes the new hits of `page` that pass the word test.
  void TakePage(const GnudbPage& page, SourceRun& run);
  bool ReadEntry(Answer answer, SourceRun& run);
  void Show(const XmcdEntry& entry, const GnudbHit& hit, SourceRun& run);

  JsonFetcher& fetcher_;
  PaceClock& clock_;
  const QByteArray base_;
  const QByteArray contact_;
  QString words_;
  bool artist_mode_ = true;
  int page_ = 1;
  qint64 hits_seen_ = 0;
  bool last_page_ = false;
  bool asked_page_ = true;  // the last request was a result page
  bool use_links_ = false;  // no CDDB read: entries through their links
  int status_ = 0;          // of the last answer
  int requests_ = 0;
  std::deque<GnudbHit> pending_;  // hits taken, not read yet
  QSet<QString> seen_;            // "category/discid" of every hit
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_GNUDB_SOURCE_H_

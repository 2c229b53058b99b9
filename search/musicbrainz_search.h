#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_SEARCH_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_SEARCH_H_

#include <QString>

#include "search/connection_dialog.h"
#include "search/json_fetcher.h"
#include "search/musicbrainz_json.h"
#include "search/musicbrainz_rate.h"
#include "search/search_driver.h"
#include "search/search_run.h"
#include "search/search_window.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// At most this many artists are read in artist mode, the best first.
inline constexpr int kMusicBrainzArtists = 5;
// Artist hits asked for, so that enough of them can pass the word test.
inline constexpr int kMusicBrainzArtistHits = 25;

// Status texts of a MusicBrainz search beyond the ones it shares with the
// CD database's search.
QString UnexpectedAnswerStatus();  // an answer that is not the service's JSON
QString BusyStatus();              // still busy after every try
// Shown while waiting `seconds` before try `next_try` of kServiceTries.
QString BusyWaitStatus(qint64 seconds, int next_try);

// The search command against the MusicBrainz web service at
// settings.MusicBrainzUrl, as RunSearch does it against the CD database:
// the same words, history, busy look, status lines, album limit, word test,
// tree, duplicate removal and Stop, and the connection dialog once when the
// first request gets no answer.
//
// Artist mode searches artists and takes those whose names pass the word
// test, the best score first, at most kMusicBrainzArtists, each with its
// official albums, page by page. Title mode (and no mode) searches releases
// and looks up each whose title passes the word test. The album limit counts
// albums read; the progress bar counts requests. Requests keep to
// settings.MusicBrainzRate per second (`clock` measures and waits); a 503 or
// 429 answer is tried again after its Retry-After (else 2 s, doubling), at
// most kServiceTries times in all, and the status line says so. An answer
// that is not the expected JSON ends the run with UnexpectedAnswerStatus()
// when nothing was read yet; nothing of it is kept.
SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop,
                               PaceClock& clock);
// The same with the real clock.
SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop);

// Puts one release into the tree under `release.artist`, through the same
// mapping and word test as an album of a result page.
void AddRelease(SearchWindow& window, SearchRun& run,
                const MusicBrainzRelease& release);

// Whether every word of `words` (SplitSearchWords) occurs in `name` as the
// tree would show it.
bool PassesWordTest(const QStringList& words, const QString& name);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_SEARCH_H_

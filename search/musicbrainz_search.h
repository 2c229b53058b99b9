#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_SEARCH_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_SEARCH_H_

#include <QString>

#include "search/connection_dialog.h"
#include "search/json_fetcher.h"
#include "search/musicbrainz_json.h"
#include "search/musicbrainz_rate.h"
#include "search/musicbrainz_source.h"
#include "search/search_end.h"
#include "search/search_run.h"
#include "search/search_window.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// The service's own status texts, with its name.
QString UnexpectedAnswerStatus();  // an answer that is not the service's JSON
QString BusyStatus();              // still busy after every try
// Shown while waiting `seconds` before try `next_try` of kServiceTries.
QString BusyWaitStatus(qint64 seconds, int next_try);

// The search command with a MusicBrainzSource (see there): RunSearch on the
// web service at settings.MusicBrainzUrl, the connection dialog offered
// once when the first request gets no answer.
SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop,
                               PaceClock& clock);
// The same with the real clock.
SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_SEARCH_H_

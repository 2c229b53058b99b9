/*
 * Starts a search on the MusicBrainz service: a source is built for that one search and handed to
 * RunSearch, so paging and counts begin at zero each time. The status functions put the service's
 * name into the shared texts.
 */
#include "search/musicbrainz_search.h"

#include "search/search_runner.h"
#include "search/status_texts.h"

namespace albumhound {

QString UnexpectedAnswerStatus() {
  return UnreadableAnswerStatus(QString::fromLatin1(kMusicBrainzName));
}

QString BusyStatus() {
  // The argument selects the shared overload, so this does not call itself.
  return BusyStatus(QString::fromLatin1(kMusicBrainzName));
}

QString BusyWaitStatus(qint64 seconds, int next_try) {
  return BusyWaitStatus(QString::fromLatin1(kMusicBrainzName), seconds,
                        next_try, kServiceTries);
}

SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop,
                               PaceClock& clock) {
  MusicBrainzSource source(fetcher, settings, clock);
  return RunSearch(window, source, dialog, settings, stop);
}

SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop) {
  // Declared here so that the clock outlives the source that waits on it.
  SteadyPaceClock clock;
  return RunMusicBrainzSearch(window, fetcher, dialog, settings, stop, clock);
}

}  // namespace albumhound

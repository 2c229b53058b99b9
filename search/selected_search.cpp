/*
 * Builds the source the settings name on the stack, with its own clock for the two web services,
 * and runs the common search with it; source and clock are gone when the search returns.
 */
#include "search/selected_search.h"

#include "search/cd_database_source.h"
#include "search/gnudb_source.h"
#include "search/musicbrainz_rate.h"
#include "search/musicbrainz_source.h"
#include "search/search_runner.h"

namespace albumhound {

SearchEnd RunSelectedSearch(SearchWindow& window, PageFetcher& pages,
                            JsonFetcher& service, ConnectionDialog& dialog,
                            const Settings& settings, StopFlag& stop) {
  switch (settings.Source) {
    case SearchSource::kMusicBrainz: {
      // Declared before the source, so it is destroyed after it.
      SteadyPaceClock clock;
      MusicBrainzSource source(service, settings, clock);
      return RunSearch(window, source, dialog, settings, stop);
    }
    case SearchSource::kGnudb: {
      SteadyPaceClock clock;
      GnudbSource source(service, settings, clock);
      return RunSearch(window, source, dialog, settings, stop);
    }
    // The code after the switch also serves a value outside the enumeration.
    case SearchSource::kCdDatabase:
      break;
  }
  CdDatabaseSource source(pages);
  return RunSearch(window, source, dialog, settings, stop);
}

}  // namespace albumhound

#include "search/selected_search.h"

#include "search/musicbrainz_search.h"

namespace albumhound {

SearchEnd RunSelectedSearch(SearchWindow& window, PageFetcher& pages,
                            JsonFetcher& service, ConnectionDialog& dialog,
                            const Settings& settings, StopFlag& stop) {
  if (settings.Source == kSourceMusicBrainz) {
    return RunMusicBrainzSearch(window, service, dialog, settings, stop);
  }
  return RunSearch(window, pages, dialog, settings, stop);
}

}  // namespace albumhound

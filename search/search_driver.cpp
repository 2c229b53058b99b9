/*
 * Wraps the fetcher in a CD database source that lives for this call, then runs the common search.
 */
#include "search/search_driver.h"

namespace albumhound {

SearchEnd RunSearch(SearchWindow& window, PageFetcher& fetcher,
                    ConnectionDialog& dialog, const Settings& settings,
                    StopFlag& stop) {
  CdDatabaseSource source(fetcher);
  return RunSearch(window, source, dialog, settings, stop);
}

}  // namespace albumhound

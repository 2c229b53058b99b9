#ifndef ALBUMHOUND_SEARCH_SEARCH_DRIVER_H_
#define ALBUMHOUND_SEARCH_SEARCH_DRIVER_H_

#include "search/cd_database_source.h"
#include "search/connection_dialog.h"
#include "search/page_fetcher.h"
#include "search/search_end.h"
#include "search/search_runner.h"
#include "search/search_start.h"
#include "search/search_window.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// The search command on the CD database, its result pages fetched through
// `fetcher`: RunSearch with a CdDatabaseSource.
SearchEnd RunSearch(SearchWindow& window, PageFetcher& fetcher,
                    ConnectionDialog& dialog, const Settings& settings,
                    StopFlag& stop);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_DRIVER_H_

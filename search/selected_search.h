#ifndef ALBUMHOUND_SEARCH_SELECTED_SEARCH_H_
#define ALBUMHOUND_SEARCH_SELECTED_SEARCH_H_

#include "search/connection_dialog.h"
#include "search/json_fetcher.h"
#include "search/page_fetcher.h"
#include "search/search_end.h"
#include "search/search_window.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// The search command with the source settings.Source names: the CD database
// through `pages`, or MusicBrainz or gnudb through `service`. The real fetcher
// is both: RunSelectedSearch(window, fetcher, fetcher, dialog, ...).
SearchEnd RunSelectedSearch(SearchWindow& window, PageFetcher& pages,
                            JsonFetcher& service, ConnectionDialog& dialog,
                            const Settings& settings, StopFlag& stop);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SELECTED_SEARCH_H_

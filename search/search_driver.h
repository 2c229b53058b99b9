#ifndef ALBUMHOUND_SEARCH_SEARCH_DRIVER_H_
#define ALBUMHOUND_SEARCH_SEARCH_DRIVER_H_

#include <QByteArray>
#include <QString>

#include "common/history_list.h"
#include "search/connection_dialog.h"
#include "search/page_fetcher.h"
#include "search/search_window.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// A result page lists at most this many albums.
inline constexpr int kAlbumsPerPage = 10;
// A first page shorter than this counts as no connection.
inline constexpr int kMinPageLength = 3;

// How a search run ended. The window needs none of it (the status line says
// it all); the command-line tool decides from it whether to save.
enum class SearchEnd {
  kNoWords,         // blank words: nothing changed
  kAlreadyRunning,  // called from inside a run: nothing changed
  kNoConnection,    // "Check Internet Connection"
  kStopped,         // "Stopped" before any album was read
  kNotFound,        // "Not found"
  kNoPageCount,     // the count is shown, but the page had no "page(s)."
  kAlbumsRead,      // the catalogue was replaced by what the pages held
  kBadAnswer,       // a web service answered with something else than its
                    // JSON, or stayed busy
};

// The search command: takes the words of the window's search box, fetches the
// result pages through `fetcher` and puts their albums into the window's
// tree, telling the user through the status line. When the first page does
// not arrive, `dialog` is offered once. `stop` is the Stop command's flag; it
// is cleared at the start. The catalogue is replaced only by a run that gets
// as far as reading albums. Runs on the window's thread and lets the window
// handle messages between albums, pages and while a page downloads. A call
// made while a run is active (from one of those messages) does nothing.
SearchEnd RunSearch(SearchWindow& window, PageFetcher& fetcher,
                    ConnectionDialog& dialog, const Settings& settings,
                    StopFlag& stop);

// Puts `words` at the top of the history and selects it, replacing an entry
// that differs only in letter case. Does nothing while `box_text`, the
// current text of the search box, is empty.
void AddToHistory(HistoryList& history, const QString& box_text,
                  const QString& words);

// `text` with every byte below 33 (control characters, including line breaks
// and tabs) turned into a blank.
QByteArray NormalizeControls(QByteArray text);

// The number of pages that `result_count` albums fill, at least 0.
int PagesFor(int result_count);
// How many albums page `page_number` (2 or more) of a search limited to
// `result_count` albums holds: a full page unless it is the last one.
int AlbumsOnLaterPage(int result_count, int page_number);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_DRIVER_H_

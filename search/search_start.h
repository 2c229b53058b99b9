#ifndef ALBUMHOUND_SEARCH_SEARCH_START_H_
#define ALBUMHOUND_SEARCH_SEARCH_START_H_

#include <QString>

#include "common/history_list.h"

namespace albumhound {

// True when `text` holds nothing but blanks and control characters, as the
// search box's text is trimmed.
bool IsBlankSearchText(const QString& text);

// Every run of blanks becomes one blank; the ends stay as typed.
QString CollapseBlanks(const QString& text);

// Puts `words` at the top of the history and selects it, replacing an entry
// that differs only in letter case. Does nothing while `box_text`, the
// current text of the search box, is empty.
void AddToHistory(HistoryList& history, const QString& box_text,
                  const QString& words);

// Held by the one search that runs, whatever its source: searches share the
// fetch exchange and the tree, so one started from a message while another
// runs must do nothing. Only the window's thread runs searches, so a plain
// flag is enough.
class ActiveSearch {
 public:
  static bool Running();
  ActiveSearch();
  ~ActiveSearch();
  ActiveSearch(const ActiveSearch&) = delete;
  ActiveSearch& operator=(const ActiveSearch&) = delete;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_START_H_

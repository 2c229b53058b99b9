#ifndef ALBUMHOUND_SEARCH_SEARCH_WINDOW_H_
#define ALBUMHOUND_SEARCH_SEARCH_WINDOW_H_

#include <QString>

#include "catalogue/catalogue_tree.h"
#include "common/history_list.h"
#include "search/search_mode.h"

namespace albumhound {

// What a search needs of the main window: the catalogue it fills, what to
// search for, and what the user sees while it runs. Only the first two
// groups must be given; the rest shows nothing unless overridden, so a
// stand-in stays short.
class SearchWindow {
 public:
  virtual ~SearchWindow() = default;

  // The catalogue.
  virtual CatalogueTree& Tree() = 0;

  // What to search for: SearchBox's text, its drop-down history, and which
  // of ArtistRadio and AlbumRadio is checked.
  virtual QString SearchText() const = 0;
  virtual HistoryList& SearchHistory() = 0;
  virtual SearchMode Mode() const = 0;

  // StatusLabel. SetStatusText asks for a repaint (it shows when the window
  // next processes messages); RepaintStatus paints now.
  virtual void SetStatusText(const QString& text) = 0;
  virtual void RepaintStatus() {}
  // The busy look: the wait cursor, and StopButton lying over SearchButton.
  virtual void ShowWaitCursor() {}
  virtual void ShowArrowCursor() {}
  virtual void SetStopButtonVisible(bool /*visible*/) {}
  // ProgressBar.
  virtual void SetProgressPosition(int /*position*/) {}
  virtual void SetProgressMaximum(int /*maximum*/) {}
  // Lets the window handle one pending message, if there is one.
  virtual void ProcessOnePendingMessage() {}
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_WINDOW_H_

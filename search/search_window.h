#ifndef ALBUMHOUND_SEARCH_SEARCH_WINDOW_H_
#define ALBUMHOUND_SEARCH_SEARCH_WINDOW_H_

#include <QString>

#include "catalogue/catalogue_tree.h"
#include "common/history_list.h"

namespace albumhound {

// What the search driver, the result reader and the result filters need of
// the main window. The window implements it; tests and the command-line tool
// provide their own.
class SearchWindow {
 public:
  virtual ~SearchWindow() = default;

  virtual CatalogueTree& Tree() = 0;

  // StatusLabel. SetStatusText also asks for a repaint of the label (it
  // shows when the window next processes messages); RepaintStatus paints now.
  virtual void SetStatusText(const QString& text) = 0;
  virtual QString StatusText() const = 0;
  virtual void RepaintStatus() = 0;

  // SearchBox: its current text and its drop-down history.
  virtual QString SearchText() const = 0;
  virtual HistoryList& SearchHistory() = 0;

  // ArtistRadio and AlbumRadio.
  virtual bool IsArtistChecked() const = 0;
  virtual bool IsAlbumChecked() const = 0;

  virtual void ShowWaitCursor() = 0;
  virtual void ShowArrowCursor() = 0;
  // StopButton lies over SearchButton while visible.
  virtual void SetStopButtonVisible(bool visible) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void SetProgressMaximum(int maximum) = 0;

  // Lets the window handle one pending message, if there is one.
  virtual void ProcessOnePendingMessage() = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_WINDOW_H_

#ifndef ALBUMHOUND_SEARCH_HEADLESS_SEARCH_WINDOW_H_
#define ALBUMHOUND_SEARCH_HEADLESS_SEARCH_WINDOW_H_

#include <QString>

#include "catalogue/catalogue_tree.h"
#include "common/string_history_list.h"
#include "search/search_mode.h"
#include "search/search_window.h"

namespace albumhound {

// A search window without a screen: it holds the tree, the words, the mode,
// the history and the last status text; everything else shows nothing.
class HeadlessSearchWindow : public SearchWindow {
 public:
  HeadlessSearchWindow() = default;
  HeadlessSearchWindow(const QString& words, SearchMode mode)
      : words_(words), mode_(mode) {}

  CatalogueTree& Tree() override { return tree_; }
  QString SearchText() const override { return words_; }
  HistoryList& SearchHistory() override { return history_; }
  SearchMode Mode() const override { return mode_; }
  void SetStatusText(const QString& text) override { status_ = text; }

  void SetSearchText(const QString& words) { words_ = words; }
  void SetMode(SearchMode mode) { mode_ = mode; }
  const QString& StatusText() const { return status_; }
  const StringHistoryList& History() const { return history_; }

 private:
  CatalogueTree tree_;
  QString words_;
  SearchMode mode_ = SearchMode::kArtist;
  StringHistoryList history_;
  QString status_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_HEADLESS_SEARCH_WINDOW_H_

/*
 * Supplies a search window without any user interface, so that search code can run in a benchmark.
 * The tree, status text and search text are real members, while the display calls do nothing and
 * add no drawing cost to what is measured.
 */
#ifndef ALBUMHOUND_BENCH_BENCH_WINDOW_H_
#define ALBUMHOUND_BENCH_BENCH_WINDOW_H_

#include <QStringList>

#include "catalogue/catalogue_tree.h"
#include "common/history_list.h"
#include "search/search_window.h"

namespace albumhound::bench {

// A history that stays empty: entries passed to it are dropped, which agrees with a count of 0 and
// a lookup that finds nothing (-1).
class NullHistory : public HistoryList {
 public:
  int Count() const override { return 0; }
  QString Text(int) const override { return QString(); }
  void Clear() override {}
  void Append(const QString&) override {}
  void Insert(int, const QString&) override {}
  void Remove(int) override {}
  int FindExact(const QString&) const override { return -1; }
  void Select(int) override {}
};

// A window that only keeps the tree and the status text.
class BenchWindow : public SearchWindow {
 public:
  CatalogueTree& Tree() override { return tree; }
  void SetStatusText(const QString& text) override { status = text; }
  QString StatusText() const override { return status; }
  void RepaintStatus() override {}
  QString SearchText() const override { return search_text; }
  HistoryList& SearchHistory() override { return history; }
  // Fixed choice of an artist search: artist is checked, album is not.
  bool IsArtistChecked() const override { return true; }
  bool IsAlbumChecked() const override { return false; }
  void ShowWaitCursor() override {}
  void ShowArrowCursor() override {}
  void SetStopButtonVisible(bool) override {}
  void SetProgressPosition(int) override {}
  void SetProgressMaximum(int) override {}
  void ProcessOnePendingMessage() override {}

  // Public, so a benchmark can set the search text and read the results directly. Nothing in this
  // class fills search_text; it is empty until the caller assigns it.
  CatalogueTree tree;
  NullHistory history;
  QString status;
  QString search_text;
};

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_BENCH_WINDOW_H_

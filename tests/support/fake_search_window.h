/*
 * Stands in for the window and the history list that search code works on, without any widgets.
 * Setters store what they are given in public fields and getters read such fields, so a test fills
 * in search_text and mode directly and checks the others afterwards. The tree and the history are
 * handed out by reference, so changes made through them stay visible here. Through on_message a
 * test can act in the middle of a search.
 */
#ifndef ALBUMHOUND_TESTS_SUPPORT_FAKE_SEARCH_WINDOW_H_
#define ALBUMHOUND_TESTS_SUPPORT_FAKE_SEARCH_WINDOW_H_

#include <QString>
#include <QStringList>
#include <functional>

#include "catalogue/catalogue_tree.h"
#include "common/history_list.h"
#include "search/search_mode.h"
#include "search/search_window.h"

namespace albumhound::testing {

// A history list over a QStringList.
class FakeHistoryList : public HistoryList {
 public:
  int Count() const override { return entries.size(); }
  // value() gives an empty string for an index out of range.
  QString Text(int index) const override { return entries.value(index); }
  void Clear() override { entries.clear(); }
  void Append(const QString& text) override { entries.append(text); }
  void Insert(int index, const QString& text) override {
    entries.insert(index, text);
  }
  void Remove(int index) override { entries.removeAt(index); }
  int FindExact(const QString& text) const override;
  // Records the index unchecked; later insertions and removals do not shift it.
  void Select(int index) override { selected = index; }

  QStringList entries;
  int selected = -1;
};

// Records what the search code does to the window.
class FakeSearchWindow : public SearchWindow {
 public:
  CatalogueTree& Tree() override { return tree; }
  QString SearchText() const override { return search_text; }
  HistoryList& SearchHistory() override { return history; }
  SearchMode Mode() const override { return mode; }
  void SetStatusText(const QString& text) override;
  void RepaintStatus() override { ++status_repaints; }
  void ShowWaitCursor() override { wait_cursor = true; }
  // The cursor is a flag, not a nesting count: one call here ends however many ShowWaitCursor()
  // calls came before.
  void ShowArrowCursor() override { wait_cursor = false; }
  void SetStopButtonVisible(bool visible) override { stop_visible = visible; }
  void SetProgressPosition(int position) override {
    progress_position = position;
  }
  void SetProgressMaximum(int maximum) override { progress_maximum = maximum; }
  void ProcessOnePendingMessage() override;

  CatalogueTree tree;
  FakeHistoryList history;
  QString status;
  QStringList status_history;  // every text set, in order
  int status_repaints = 0;
  QString search_text;
  SearchMode mode = SearchMode::kArtist;
  bool wait_cursor = false;
  bool stop_visible = false;
  int progress_position = 0;
  int progress_maximum = 100;
  int messages_processed = 0;
  // Runs inside ProcessOnePendingMessage, as a command the user gives then.
  std::function<void()> on_message;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_FAKE_SEARCH_WINDOW_H_

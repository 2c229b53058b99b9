/*
 * Looks up history entries regardless of case, keeps each status text in order, and counts
 * processed messages before running the test's hook.
 */
#include "support/fake_search_window.h"

namespace albumhound::testing {

int FakeHistoryList::FindExact(const QString& text) const {
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void FakeSearchWindow::SetStatusText(const QString& text) {
  status = text;
  status_history.append(text);
}

void FakeSearchWindow::ProcessOnePendingMessage() {
  ++messages_processed;
  // Calling an empty std::function would throw, so an unset hook is skipped.
  if (on_message) on_message();
}

}  // namespace albumhound::testing

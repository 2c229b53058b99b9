/*
 * Edits a history held in memory; the selected index changes only through Select() and Clear().
 */
#include "common/string_history_list.h"

namespace albumhound {

void StringHistoryList::Clear() {
  entries_.clear();
  selected_ = -1;
}

void StringHistoryList::Insert(int index, const QString& text) {
  // Out-of-range positions are clamped: with 3 entries, 9 appends and -2 prepends.
  entries_.insert(qBound(0, index, entries_.size()), text);
}

void StringHistoryList::Remove(int index) {
  if (index >= 0 && index < entries_.size()) entries_.removeAt(index);
}

int StringHistoryList::FindExact(const QString& text) const {
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

}  // namespace albumhound

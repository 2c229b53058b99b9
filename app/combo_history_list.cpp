/*
 * Keeps the history directly in the combo box's items, with no copy of its own, so item order is
 * history order. Changes to the list save the edit text first and put it back afterwards, because
 * Qt can alter that text when items come and go.
 */
#include "app/combo_history_list.h"

#include <QComboBox>

namespace albumhound {

int ComboHistoryList::Count() const { return box_->count(); }

QString ComboHistoryList::Text(int index) const {
  return index >= 0 && index < box_->count() ? box_->itemText(index)
                                             : QString();
}

void ComboHistoryList::Clear() {
  // Only Select changes the text in the box; the list operations keep what
  // the user has typed.
  const QString typed = box_->currentText();
  box_->clear();
  box_->setEditText(typed);
}

void ComboHistoryList::Append(const QString& text) {
  const QString typed = box_->currentText();
  box_->addItem(text);
  box_->setEditText(typed);
}

void ComboHistoryList::Insert(int index, const QString& text) {
  const QString typed = box_->currentText();
  // An index outside the list is clamped: with 3 items, 7 inserts at 3, the end, and -1 inserts at
  // 0.
  box_->insertItem(qBound(0, index, box_->count()), text);
  box_->setEditText(typed);
}

void ComboHistoryList::Remove(int index) {
  if (index < 0 || index >= box_->count()) return;
  const QString typed = box_->currentText();
  box_->removeItem(index);
  box_->setEditText(typed);
}

int ComboHistoryList::FindExact(const QString& text) const {
  for (int i = 0; i < box_->count(); ++i) {
    if (box_->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void ComboHistoryList::Select(int index) {
  if (index >= 0 && index < box_->count()) box_->setCurrentIndex(index);
}

}  // namespace albumhound

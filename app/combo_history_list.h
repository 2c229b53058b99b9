/*
 * Adapts a combo box to the HistoryList interface, so that code written against the interface
 * edits the box's own items.
 */
#ifndef ALBUMHOUND_APP_COMBO_HISTORY_LIST_H_
#define ALBUMHOUND_APP_COMBO_HISTORY_LIST_H_

#include <QString>

#include "common/history_list.h"

class QComboBox;

namespace albumhound {

// The search-words history kept in the drop-down list of SearchBox.
class ComboHistoryList : public HistoryList {
 public:
  explicit ComboHistoryList(QComboBox* box) : box_(box) {}

  int Count() const override;
  QString Text(int index) const override;
  void Clear() override;
  void Append(const QString& text) override;
  void Insert(int index, const QString& text) override;
  void Remove(int index) override;
  int FindExact(const QString& text) const override;
  void Select(int index) override;

 private:
  // Not owned: nothing here deletes it, so the box has to outlive this object.
  QComboBox* box_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_COMBO_HISTORY_LIST_H_

#ifndef ALBUMHOUND_COMMON_STRING_HISTORY_LIST_H_
#define ALBUMHOUND_COMMON_STRING_HISTORY_LIST_H_

#include <QString>
#include <QStringList>

#include "common/history_list.h"

namespace albumhound {

// A history list kept in memory, for uses without a combo box.
class StringHistoryList : public HistoryList {
 public:
  int Count() const override { return entries_.size(); }
  QString Text(int index) const override { return entries_.value(index); }
  void Clear() override;
  void Append(const QString& text) override { entries_.append(text); }
  void Insert(int index, const QString& text) override;
  void Remove(int index) override;
  int FindExact(const QString& text) const override;
  void Select(int index) override { selected_ = index; }

  const QStringList& Entries() const { return entries_; }
  // The entry made current last, -1 when none.
  int Selected() const { return selected_; }

 private:
  QStringList entries_;
  int selected_ = -1;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_COMMON_STRING_HISTORY_LIST_H_

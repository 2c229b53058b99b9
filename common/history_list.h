#ifndef ALBUMHOUND_COMMON_HISTORY_LIST_H_
#define ALBUMHOUND_COMMON_HISTORY_LIST_H_

#include <QString>

namespace albumhound {

// The drop-down history of the search-words box, as the settings file and the
// search driver see it. The main window implements it over its combo box.
class HistoryList {
 public:
  virtual ~HistoryList() = default;
  virtual int Count() const = 0;
  virtual QString Text(int index) const = 0;
  virtual void Clear() = 0;
  virtual void Append(const QString& text) = 0;
  virtual void Insert(int index, const QString& text) = 0;
  virtual void Remove(int index) = 0;
  // Index of the first entry equal to `text` ignoring letter case, or -1.
  virtual int FindExact(const QString& text) const = 0;
  // Makes entry `index` the current one (its text shows in the box).
  virtual void Select(int index) = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_COMMON_HISTORY_LIST_H_

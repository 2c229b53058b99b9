#ifndef ALBUMHOUND_APP_ENCODING_MENU_H_
#define ALBUMHOUND_APP_ENCODING_MENU_H_

#include <QMenu>
#include <array>

class QActionGroup;

namespace albumhound {

struct EncodingItem {
  const char* caption;
  int code_page;
};

inline constexpr int kEncodingItemCount = 32;
// The item checked at every start: "Western European (ISO)", 28591.
inline constexpr int kStartEncodingItem = 30;

// The items in menu order; the index is the item's number.
extern const std::array<EncodingItem, kEncodingItemCount> kEncodingItems;

// The encoding menu: one radio group, none checked when built. A choice only
// moves the check; nothing reads it (catalogues always record the start
// item's code page).
class EncodingMenu : public QMenu {
  Q_OBJECT

 public:
  explicit EncodingMenu(QWidget* parent = nullptr);

  // Radio-checks item `index` and returns its code page.
  int Check(int index);
  // The checked item, -1 when none.
  int CheckedIndex() const;

 private:
  QActionGroup* group_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_ENCODING_MENU_H_

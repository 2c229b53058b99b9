/*
 * Builds a checkable menu from a fixed table of encodings and translates between an item's
 * position and its code page. The constructor adds the actions to the menu and to an exclusive
 * group in table order, so one index serves the table, the menu and the group. Check and
 * CheckedIndex work on the group alone, which holds the current choice; no separate copy of it is
 * kept.
 */
#include "app/encoding_menu.h"

#include <QAction>
#include <QActionGroup>

namespace albumhound {

// The order is part of the contract: kStartEncodingItem is a position here, and 30 must stay
// "Western European (ISO)". Adding or removing a row means changing kEncodingItemCount too, since
// a short table would be filled up with null captions. QT_TRANSLATE_NOOP only marks the captions
// for translation; the lookup waits until a menu is built, when a translator can be installed.
const std::array<EncodingItem, kEncodingItemCount> kEncodingItems = {{
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Arabic (ISO)"), 28596},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Arabic (Windows)"), 1256},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Baltic (ISO)"), 28594},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Baltic (Windows)"), 1257},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Central European (ISO)"),
     28592},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu",
                       "Central European (Windows)"),
     1250},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu",
                       "Chinese Simplified (GB2312)"),
     936},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Chinese Simplified (HZ)"),
     52936},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu",
                       "Chinese Traditional (Big5)"),
     950},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Cyrillic (ISO)"), 28595},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Cyrillic (KOI8-R)"), 20866},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Cyrillic (KOI8-U)"), 21866},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Cyrillic (Windows)"), 1251},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Greek (ISO)"), 28597},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Greek (Windows)"), 1253},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Hebrew (ISO-Logical)"),
     38598},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Hebrew (Windows)"), 1255},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Japanese (EUC)"), 51932},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Japanese (JIS)"), 50220},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu",
                       "Japanese (JIS-Allow 1 byte Kana)"),
     50221},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Japanese (Shift-JIS)"),
     932},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Korean"), 949},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Korean (EUC)"), 51949},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Latin 3 (ISO)"), 28593},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Latin 9 (ISO)"), 28605},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Thai (Windows)"), 874},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Turkish (ISO)"), 28599},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Turkish (Windows)"), 1254},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "US-ASCII"), 20127},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Vietnamese (Windows)"),
     1258},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu", "Western European (ISO)"),
     28591},
    {QT_TRANSLATE_NOOP("albumhound::EncodingMenu",
                       "Western European (Windows)"),
     1252},
}};

EncodingMenu::EncodingMenu(QWidget* parent)
    : QMenu(parent), group_(new QActionGroup(this)) {
  setObjectName(QStringLiteral("EncodingMenu"));
  group_->setExclusive(true);
  for (const EncodingItem& item : kEncodingItems) {
    // tr() looks the caption up in the class's context, which must match the one named in the
    // table.
    QAction* action = addAction(tr(item.caption));
    action->setCheckable(true);
    // The code page travels with the action, so Check need not go back to the table.
    action->setData(item.code_page);
    group_->addAction(action);
  }
}

// An index out of range returns 0 and leaves the check where it was. Check(30) returns 28591, and
// CheckedIndex() then gives 30.
int EncodingMenu::Check(int index) {
  const QList<QAction*> items = group_->actions();
  if (index < 0 || index >= items.size()) return 0;
  // The exclusive group unchecks the previous item by itself.
  items[index]->setChecked(true);
  return items[index]->data().toInt();
}

int EncodingMenu::CheckedIndex() const {
  // With nothing checked, checkedAction() is null, which is not in the list, so indexOf gives -1.
  return static_cast<int>(group_->actions().indexOf(group_->checkedAction()));
}

}  // namespace albumhound

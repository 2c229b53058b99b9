#include "app/encoding_menu.h"

#include <QAction>
#include <QActionGroup>

namespace albumhound {

const std::array<EncodingItem, kEncodingItemCount> kEncodingItems = {{
    {"Arabic (ISO)", 28596},
    {"Arabic (Windows)", 1256},
    {"Baltic (ISO)", 28594},
    {"Baltic (Windows)", 1257},
    {"Central European (ISO)", 28592},
    {"Central European (Windows)", 1250},
    {"Chinese Simplified (GB2312)", 936},
    {"Chinese Simplified (HZ)", 52936},
    {"Chinese Traditional (Big5)", 950},
    {"Cyrillic (ISO)", 28595},
    {"Cyrillic (KOI8-R)", 20866},
    {"Cyrillic (KOI8-U)", 21866},
    {"Cyrillic (Windows)", 1251},
    {"Greek (ISO)", 28597},
    {"Greek (Windows)", 1253},
    {"Hebrew (ISO-Logical)", 38598},
    {"Hebrew (Windows)", 1255},
    {"Japanese (EUC)", 51932},
    {"Japanese (JIS)", 50220},
    {"Japanese (JIS-Allow 1 byte Kana)", 50221},
    {"Japanese (Shift-JIS)", 932},
    {"Korean", 949},
    {"Korean (EUC)", 51949},
    {"Latin 3 (ISO)", 28593},
    {"Latin 9 (ISO)", 28605},
    {"Thai (Windows)", 874},
    {"Turkish (ISO)", 28599},
    {"Turkish (Windows)", 1254},
    {"US-ASCII", 20127},
    {"Vietnamese (Windows)", 1258},
    {"Western European (ISO)", 28591},
    {"Western European (Windows)", 1252},
}};

EncodingMenu::EncodingMenu(QWidget* parent)
    : QMenu(parent), group_(new QActionGroup(this)) {
  setObjectName(QStringLiteral("EncodingMenu"));
  group_->setExclusive(true);
  for (const EncodingItem& item : kEncodingItems) {
    QAction* action = addAction(QString::fromLatin1(item.caption));
    action->setCheckable(true);
    action->setData(item.code_page);
    group_->addAction(action);
  }
}

int EncodingMenu::Check(int index) {
  const QList<QAction*> items = group_->actions();
  if (index < 0 || index >= items.size()) return 0;
  items[index]->setChecked(true);
  return items[index]->data().toInt();
}

int EncodingMenu::CheckedIndex() const {
  return static_cast<int>(group_->actions().indexOf(group_->checkedAction()));
}

}  // namespace albumhound

#include "app/view/view_setup.h"

#include <QPalette>
#include <QTreeView>

#include "app/view/cell_delegate.h"

namespace albumhound {

void SetUpCatalogueView(QTreeView* view, CellDelegate* delegate) {
  view->setItemDelegate(delegate);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setIndentation(5);
  view->setUniformRowHeights(true);
  QPalette palette = view->palette();
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight,
                     palette.color(group, QPalette::Base));
  }
  view->setPalette(palette);
}

}  // namespace albumhound

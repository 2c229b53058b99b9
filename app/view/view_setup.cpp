/*
 * Configures a tree view for whole-row single selection and hands its cells to a delegate. The
 * view does not take ownership of the delegate, so the caller must keep it alive.
 */
#include "app/view/view_setup.h"

#include <QPalette>
#include <QTreeView>

#include "app/palette/design_colour.h"
#include "app/view/cell_delegate.h"

namespace albumhound {

void SetUpCatalogueView(QTreeView* view, CellDelegate* delegate) {
  view->setItemDelegate(delegate);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setIndentation(5);
  view->setUniformRowHeights(true);
  SetDesignColour(view, QPalette::Highlight, {QColor(), QPalette::Base});
}

}  // namespace albumhound

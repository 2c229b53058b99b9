/*
 * Carries selection and expansion between a tree view and the catalogue tree. The view's signals
 * write to the tree at once, but a selection change that arrives while the model is announcing a
 * change only sets a flag. Once the model reports that change done, the flag makes ApplySelection
 * put the tree's own selection back into the view.
 */
#include "app/view/catalogue_view_sync.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include "app/view/catalogue_model.h"

namespace albumhound {

CatalogueViewSync::CatalogueViewSync(QTreeView* view, CatalogueModel* model)
    : QObject(view), view_(view), model_(model) {
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    model_->Tree().SetExpanded(model_->NodeAt(index), true);
  });
  connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    model_->Tree().SetExpanded(model_->NodeAt(index), false);
  });
  // Bound to the selection model the view has now. QTreeView::setModel installs a new one, so
  // setting a model after this point would leave the connection on the old one.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CatalogueViewSync::FollowSelection);
  connect(model_, &CatalogueModel::ChangeDone, this, [this] {
    if (!selection_stale_) return;
    selection_stale_ = false;
    ApplySelection();
  });
}

void CatalogueViewSync::FollowSelection() {
  if (model_->IsChanging()) {
    selection_stale_ = true;
    return;
  }
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  model_->Tree().Select(rows.isEmpty() ? nullptr : model_->NodeAt(rows[0]));
  emit SelectionChanged();
}

void CatalogueViewSync::ApplySelection() {
  QItemSelectionModel* selection = view_->selectionModel();
  const QModelIndex index = model_->IndexOf(model_->Tree().Selected());
  if (!index.isValid()) {
    selection->clearSelection();
  } else if (!selection->isRowSelected(index.row(), index.parent()) ||
             selection->selectedRows().size() != 1) {
    // Reached only when the row is not already the sole selected one, so a view that matches gets
    // no needless selection signal.
    selection->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void CatalogueViewSync::ShowSelected(QAbstractItemView::ScrollHint hint) {
  const QModelIndex index = model_->IndexOf(model_->Tree().Selected());
  if (index.isValid()) view_->scrollTo(index, hint);
  ApplySelection();
}

void CatalogueViewSync::ShowExpanded(CatalogueNode* node) {
  const QModelIndex index = model_->IndexOf(node);
  if (index.isValid()) {
    view_->setExpanded(index, model_->Tree().IsExpanded(node));
  }
}

}  // namespace albumhound

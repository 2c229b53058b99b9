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
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CatalogueViewSync::FollowSelection);
}

void CatalogueViewSync::FollowSelection() {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  model_->Tree().Select(rows.isEmpty() ? nullptr : model_->NodeAt(rows[0]));
  emit SelectionChanged();
}

void CatalogueViewSync::ShowSelected(QAbstractItemView::ScrollHint hint) {
  QItemSelectionModel* selection = view_->selectionModel();
  const QModelIndex index = model_->IndexOf(model_->Tree().Selected());
  if (!index.isValid()) {
    selection->clearSelection();
    return;
  }
  view_->scrollTo(index, hint);
  selection->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CatalogueViewSync::ShowExpanded(CatalogueNode* node) {
  const QModelIndex index = model_->IndexOf(node);
  if (index.isValid()) {
    view_->setExpanded(index, model_->Tree().IsExpanded(node));
  }
}

}  // namespace albumhound

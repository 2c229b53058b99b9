#ifndef ALBUMHOUND_APP_VIEW_CATALOGUE_VIEW_SYNC_H_
#define ALBUMHOUND_APP_VIEW_CATALOGUE_VIEW_SYNC_H_

#include <QAbstractItemView>
#include <QObject>

class QTreeView;

namespace albumhound {

class CatalogueModel;
class CatalogueNode;

// Keeps the tree's view state (CatalogueTree::Selected, IsExpanded) and a
// QTreeView over its CatalogueModel as one state: what the user selects,
// expands and collapses in the view is written to the tree at once, and the
// Show calls put into the view what a command changed in the tree. What the
// view selects by itself while the model changes (a neighbour of a removed
// row) is undone: the tree's selection holds. The view should select single
// rows and show the model already.
//
// Parented to the view; the model must outlive it.
class CatalogueViewSync : public QObject {
  Q_OBJECT

 public:
  CatalogueViewSync(QTreeView* view, CatalogueModel* model);

  // The tree's selected node becomes the view's only selected row and its
  // current one, scrolled to by `hint` (its parents expanded); with none
  // selected the view's selection is cleared.
  void ShowSelected(
      QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);
  // The node's expanded state from the tree.
  void ShowExpanded(CatalogueNode* node);

 signals:
  // The tree's selection has followed a change of the view's.
  void SelectionChanged();

 private:
  void FollowSelection();
  // The tree's selection, shown without scrolling.
  void ApplySelection();

  QTreeView* view_;
  CatalogueModel* model_;
  // The view changed its selection by itself during a change of the model.
  bool selection_stale_ = false;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_VIEW_CATALOGUE_VIEW_SYNC_H_

/*
 * Presents a catalogue tree to Qt's views and turns the tree's observer calls into model signals.
 * Indexes carry the node pointer, and rows are read from the tree when asked for. Each change
 * comes as a pair of calls, one before and one after the tree alters, which open and close the
 * matching Qt change. Within a batch, new top-level nodes are held back and reorders share one
 * layout change; EndBatch then shows both. top_rows_ is the number of top-level rows the views
 * know of, which may be less than the tree holds.
 */
#include "app/view/catalogue_model.h"

#include <QPixmap>
#include <QVariant>

#include "app/view/tree_images.h"

namespace albumhound {

CatalogueModel::CatalogueModel(CatalogueTree& tree, QObject* parent)
    : QAbstractItemModel(parent),
      tree_(tree),
      captions_{QStringLiteral("Artist/Album/Track"), QStringLiteral("Y/#"),
                QStringLiteral("Time"), QStringLiteral("Genre")},
      top_rows_(tree.TopLevelCount()) {
  // The tree keeps a pointer to this model until the destructor clears it, so the tree must
  // outlive the model.
  tree_.SetObserver(this);
}

CatalogueModel::~CatalogueModel() { tree_.SetObserver(nullptr); }

CatalogueNode* CatalogueModel::NodeAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<CatalogueNode*>(index.internalPointer());
}

// A held-back node has no index, because views have not been told of its row. A null node also
// gives the invalid index, which Qt reads as the root.
QModelIndex CatalogueModel::IndexOf(CatalogueNode* node, int column) const {
  if (!node || column < 0 || column >= kColumnCount || IsHeldBack(node)) {
    return QModelIndex();
  }
  return createIndex(tree_.IndexInParent(node), column, node);
}

void CatalogueModel::SetHeaderCaption(int column, const QString& caption) {
  if (column < 0 || column >= kColumnCount) return;
  captions_[column] = caption;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void CatalogueModel::BeginBatch() { ++batch_depth_; }

// Batches nest, and only the outermost end does the work; an end without a begin is ignored. The
// layout change is closed first, as rows must not be inserted while one is open.
void CatalogueModel::EndBatch() {
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  if (layout_pending_) EndLayout();
  ShowHeldBack();
}

void CatalogueModel::HeaderClick(int column) {
  Batch batch(*this);
  tree_.HeaderClick(column);
}

// Top-level rows are bounded by top_rows_, not by the tree's count, so that held-back nodes stay
// out of reach.
QModelIndex CatalogueModel::index(int row, int column,
                                  const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount) return QModelIndex();
  CatalogueNode* parent_node = nullptr;
  if (parent.isValid()) {
    if (parent.column() != 0) return QModelIndex();
    parent_node = NodeAt(parent);
    if (!parent_node) return QModelIndex();
    if (row >= tree_.ChildCount(parent_node)) return QModelIndex();
  } else if (row >= top_rows_) {
    return QModelIndex();
  }
  return createIndex(row, column, tree_.ChildAt(parent_node, row));
}

QModelIndex CatalogueModel::parent(const QModelIndex& child) const {
  CatalogueNode* parent_node = tree_.Parent(NodeAt(child));
  if (!parent_node) return QModelIndex();
  // Parents are given in column 0, the only column that has children here.
  return createIndex(tree_.IndexInParent(parent_node), 0, parent_node);
}

QModelIndex CatalogueModel::sibling(int row, int column,
                                    const QModelIndex& index) const {
  // Another cell of the same row needs no walk.
  if (index.isValid() && row == index.row() && column >= 0 &&
      column < kColumnCount && index.model() == this) {
    return createIndex(row, column, index.internalPointer());
  }
  return QAbstractItemModel::sibling(row, column, index);
}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return top_rows_;
  if (parent.column() != 0) return 0;
  return tree_.ChildCount(NodeAt(parent));
}

int CatalogueModel::columnCount(const QModelIndex& /*parent*/) const {
  return kColumnCount;
}

bool CatalogueModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return top_rows_ > 0;
  if (parent.column() != 0) return false;
  // Looking for a first child is enough; no count is needed.
  return tree_.FirstChild(NodeAt(parent)) != nullptr;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
  CatalogueNode* node = NodeAt(index);
  if (!node) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return tree_.GetCell(node, index.column());
    case Qt::DecorationRole:
      if (index.column() != kName) return QVariant();
      return TreeImage(static_cast<int>(tree_.LevelOf(node)));
    case kNodeLevelRole:
      return static_cast<int>(tree_.LevelOf(node));
    case kTreeSelectedRole:
      return tree_.Selected() == node;
    default:
      return QVariant();
  }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation,
                                    int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
    return QVariant();
  }
  if (role == Qt::DisplayRole) return captions_[section];
  // Every caption keeps to the left, as the header always had it.
  if (role == Qt::TextAlignmentRole) {
    // As an int: that is how the header view reads it.
    return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
  }
  return QVariant();
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const {
  CatalogueNode* node = NodeAt(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Lets the view skip asking a track for children.
  if (tree_.LevelOf(node) == NodeLevel::kTrack) {
    flags |= Qt::ItemNeverHasChildren;
  }
  return flags;
}

// Climbs to the top-level ancestor, since a node is held back along with its whole branch. With
// top_rows_ 3 and five top-level nodes, those at 3 and 4 are held back with all below them.
bool CatalogueModel::IsHeldBack(const CatalogueNode* node) const {
  if (!node || top_rows_ == tree_.TopLevelCount()) return false;
  const CatalogueNode* top = node;
  while (CatalogueNode* up = tree_.Parent(top)) top = up;
  return tree_.IndexInParent(top) >= top_rows_;
}

// Announces the held-back nodes as one insertion: with 3 rows shown and 5 in the tree, rows 3 to
// 4. top_rows_ changes between begin and end, so that rowCount is right when views hear of the new
// rows.
void CatalogueModel::ShowHeldBack() {
  const int count = tree_.TopLevelCount();
  if (count <= top_rows_) return;
  changing_ = true;
  beginInsertRows(QModelIndex(), top_rows_, count - 1);
  top_rows_ = count;
  endInsertRows();
  Done();
}

void CatalogueModel::Done() {
  // Cleared before the signal, so that the change counts as over when slots run.
  changing_ = false;
  emit ChangeDone();
}

// Must run before the tree reorders, while the indexes still match the old rows. Without a parent
// the list stays empty, which tells views that the whole model may change.
void CatalogueModel::BeginLayout(CatalogueNode* parent) {
  changing_ = true;
  layout_parents_.clear();
  if (parent) layout_parents_.append(QPersistentModelIndex(IndexOf(parent)));
  emit layoutAboutToBeChanged(layout_parents_,
                              QAbstractItemModel::VerticalSortHint);
  // Taken after the signal, because views and proxies may make persistent indexes in answer to it.
  layout_from_ = persistentIndexList();
  layout_pending_ = true;
}

// Finds each saved index's new row through its node pointer: a node moved from row 4 to row 0 has
// its index in column 1 changed from (4, 1) to (0, 1). The nodes must still exist, so removal and
// clearing call this before they go ahead.
void CatalogueModel::EndLayout() {
  QModelIndexList to;
  to.reserve(layout_from_.size());
  for (const QModelIndex& from : layout_from_) {
    auto* node = static_cast<CatalogueNode*>(from.internalPointer());
    to.append(createIndex(tree_.IndexInParent(node), from.column(), node));
  }
  changePersistentIndexList(layout_from_, to);
  layout_from_.clear();
  layout_pending_ = false;
  const QList<QPersistentModelIndex> parents = std::move(layout_parents_);
  layout_parents_.clear();
  emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
  Done();
}

// The row announced is the one after the last, so the tree must append the node. insert_announced_
// tells NodeInserted whether an insertion was opened and has to be closed.
void CatalogueModel::NodeAboutToBeInserted(CatalogueNode* parent) {
  insert_announced_ = false;
  // A batch keeps back new top-level nodes and what is added below them.
  if (batch_depth_ > 0 && (!parent || IsHeldBack(parent))) return;
  if (layout_pending_) EndLayout();
  const int row = parent ? tree_.ChildCount(parent) : top_rows_;
  changing_ = true;
  beginInsertRows(IndexOf(parent), row, row);
  insert_announced_ = true;
}

void CatalogueModel::NodeInserted(CatalogueNode* node) {
  if (!insert_announced_) return;
  insert_announced_ = false;
  // Counted before endInsertRows, when views start asking for the new row.
  if (!tree_.Parent(node)) ++top_rows_;
  endInsertRows();
  Done();
}

// Row and parent are read while the node is still in the tree. NodeRemoved gets only the parent,
// so remove_announced_ carries over whether views knew the node.
void CatalogueModel::NodeAboutToBeRemoved(CatalogueNode* node) {
  remove_announced_ = false;
  if (IsHeldBack(node)) return;
  if (layout_pending_) EndLayout();
  const int row = tree_.IndexInParent(node);
  changing_ = true;
  beginRemoveRows(IndexOf(tree_.Parent(node)), row, row);
  remove_announced_ = true;
}

void CatalogueModel::NodeRemoved(CatalogueNode* parent) {
  if (!remove_announced_) return;
  remove_announced_ = false;
  // A held-back node was not counted in top_rows_ and has returned above.
  if (!parent) --top_rows_;
  endRemoveRows();
  Done();
}

void CatalogueModel::CellChanged(CatalogueNode* node, int column) {
  if (IsHeldBack(node)) return;
  // Closes the open layout change first, so that the signal names a row views already know.
  if (layout_pending_) EndLayout();
  const QModelIndex changed = IndexOf(node, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void CatalogueModel::AboutToBeCleared() {
  // The saved indexes point at nodes about to go, so they are settled first.
  if (layout_pending_) EndLayout();
  changing_ = true;
  beginResetModel();
}

void CatalogueModel::Cleared() {
  // Held-back nodes are gone too; in a batch that is still open, later top-level nodes are held
  // back from row 0 on.
  top_rows_ = 0;
  endResetModel();
  Done();
}

void CatalogueModel::ChildrenAboutToBeReordered(CatalogueNode* parent) {
  if (IsHeldBack(parent)) return;
  if (!parent && top_rows_ < tree_.TopLevelCount()) {
    // Held-back nodes take part in the new order: show them first.
    if (layout_pending_) EndLayout();
    ShowHeldBack();
  }
  if (batch_depth_ > 0) {
    // One layout change for every reorder of the batch.
    if (!layout_pending_) BeginLayout(nullptr);
    return;
  }
  BeginLayout(parent);
}

// In a batch the layout change stays open until EndBatch, or until another change needs settled
// rows.
void CatalogueModel::ChildrenReordered(CatalogueNode* parent) {
  if (IsHeldBack(parent) || batch_depth_ > 0 || !layout_pending_) return;
  EndLayout();
}

}  // namespace albumhound

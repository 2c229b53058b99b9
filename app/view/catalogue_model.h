#ifndef ALBUMHOUND_APP_VIEW_CATALOGUE_MODEL_H_
#define ALBUMHOUND_APP_VIEW_CATALOGUE_MODEL_H_

#include <QAbstractItemModel>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <array>

#include "catalogue/catalogue_tree.h"

namespace albumhound {

// Roles beyond Qt's own.
inline constexpr int kNodeLevelRole = Qt::UserRole + 1;  // NodeLevel as int
// True for every cell of the tree's selected node (CatalogueTree::Selected).
inline constexpr int kTreeSelectedRole = Qt::UserRole + 2;

// The catalogue as a Qt item model: one row per node, four columns, the
// node's cells as display text. The model holds no copy of the tree; it
// follows every change through CatalogueObserver, so a single insertion,
// deletion, cell change or sort is announced as just that (rows inserted or
// removed, data changed, a layout change that moves persistent indexes along)
// and clearing the tree is one reset.
//
// The tree must outlive the model; the model is the tree's one observer
// while it lives. Indexes carry the node pointer, so they are valid while
// their node is.
class CatalogueModel : public QAbstractItemModel, private CatalogueObserver {
  Q_OBJECT

 public:
  explicit CatalogueModel(CatalogueTree& tree, QObject* parent = nullptr);
  ~CatalogueModel() override;

  CatalogueTree& Tree() const { return tree_; }

  // Null for an invalid index or one of another model.
  CatalogueNode* NodeAt(const QModelIndex& index) const;
  // Invalid for null and for a node the model does not show yet (see
  // BeginBatch).
  QModelIndex IndexOf(CatalogueNode* node, int column = 0) const;

  // The text of header section `column` (0..3); others are ignored.
  void SetHeaderCaption(int column, const QString& caption);

  // A batch gathers what a bulk change would otherwise announce node by
  // node: top-level nodes appended during the batch (with everything below
  // them) appear as one insertion when it ends, and the reorders of a sort
  // as one layout change. Any other change during a batch is announced at
  // once, as outside. Batches nest; the outermost end announces. Use it
  // around an open (LoadCatalogue) and a header sort (HeaderClick); never
  // let the event loop run inside one, since the view does not see the
  // gathered nodes before the end.
  void BeginBatch();
  void EndBatch();
  class Batch {
   public:
    explicit Batch(CatalogueModel& model) : model_(model) {
      model_.BeginBatch();
    }
    ~Batch() { model_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    CatalogueModel& model_;
  };

  // True while a change is being announced (between the begin and end
  // signals of Qt's item models), when whatever a view does by itself, such
  // as selecting a neighbour of a removed row, is not the user's doing.
  bool IsChanging() const { return changing_; }

  // CatalogueTree::HeaderClick in a batch: the whole sort is one layout
  // change.
  void HeaderClick(int column);

  QModelIndex index(int row, int column,
                    const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column,
                      const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index,
                int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // A change announced in full: IsChanging() is false again.
  void ChangeDone();

 private:
  // CatalogueObserver.
  void NodeAboutToBeInserted(CatalogueNode* parent) override;
  void NodeInserted(CatalogueNode* node) override;
  void NodeAboutToBeRemoved(CatalogueNode* node) override;
  void NodeRemoved(CatalogueNode* parent) override;
  void CellChanged(CatalogueNode* node, int column) override;
  void AboutToBeCleared() override;
  void Cleared() override;
  void ChildrenAboutToBeReordered(CatalogueNode* parent) override;
  void ChildrenReordered(CatalogueNode* parent) override;

  // True for a node below a top-level node that a batch still keeps back.
  bool IsHeldBack(const CatalogueNode* node) const;
  // Announces the top-level nodes a batch has kept back.
  void ShowHeldBack();
  // Marks the end of an announced change.
  void Done();
  // Starts a layout change: persistent indexes are noted by node.
  void BeginLayout(CatalogueNode* parent);
  // Ends the layout change begun last, moving persistent indexes to the
  // rows their nodes have now.
  void EndLayout();

  CatalogueTree& tree_;
  std::array<QString, kColumnCount> captions_;
  // Rows the model shows at the top level: the tree's count, less the
  // top-level nodes a batch keeps back (always the last ones).
  int top_rows_ = 0;
  int batch_depth_ = 0;
  bool changing_ = false;
  bool layout_pending_ = false;
  QList<QPersistentModelIndex> layout_parents_;
  QModelIndexList layout_from_;
  // Whether the change under way was announced (held-back nodes are not).
  bool insert_announced_ = false;
  bool remove_announced_ = false;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_VIEW_CATALOGUE_MODEL_H_

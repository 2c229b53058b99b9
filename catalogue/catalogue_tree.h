#ifndef ALBUMHOUND_CATALOGUE_CATALOGUE_TREE_H_
#define ALBUMHOUND_CATALOGUE_CATALOGUE_TREE_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>

namespace albumhound {

// Depth of a node; the values are the ones stored in catalogue files.
enum class NodeLevel { kArtist = 0, kAlbum = 1, kTrack = 2 };

// The four columns of the catalogue.
enum CatalogueColumn { kName = 0, kYearNumber = 1, kTime = 2, kGenre = 3 };
inline constexpr int kColumnCount = 4;

class CatalogueNode;  // opaque; a null pointer is "none"

// The texts of a node's four columns.
using NodeCells = std::array<QString, kColumnCount>;

// The record attached to every node. `Text` is the node's name as it was
// when the node was created; it becomes the name line when saving.
struct TNodeInfo {
  QByteArray Text;
  CatalogueNode* Item = nullptr;
};

// Told about every change, so that a view can follow the tree without
// rescanning it. Calls come synchronously from inside the tree's operations;
// an observer may read the tree from them but must not change it. The calls
// with empty defaults complete a pair around each change (before and after),
// as a Qt item model needs; the others alone suffice for a simpler view.
class CatalogueObserver {
 public:
  virtual ~CatalogueObserver() = default;
  // A node is about to be appended to `parent` (null: the top level).
  virtual void NodeAboutToBeInserted(CatalogueNode* /*parent*/) {}
  // `node` is already linked in as the last child of its parent.
  virtual void NodeInserted(CatalogueNode* node) = 0;
  // `node` and its subtree are still intact and will go right after.
  virtual void NodeAboutToBeRemoved(CatalogueNode* node) = 0;
  // The node announced last by NodeAboutToBeRemoved is gone with its subtree;
  // `parent` (null: the top level) is the one it had.
  virtual void NodeRemoved(CatalogueNode* /*parent*/) {}
  virtual void CellChanged(CatalogueNode* node, int column) = 0;
  // Every node is still there and is about to go.
  virtual void AboutToBeCleared() {}
  // Every node is gone.
  virtual void Cleared() = 0;
  // The children of `parent` (null: the top level) are about to be put in a
  // new order. Sent only when the order really changes.
  virtual void ChildrenAboutToBeReordered(CatalogueNode* /*parent*/) {}
  // The children of `parent` (null: the top level) were put in a new order.
  virtual void ChildrenReordered(CatalogueNode* parent) = 0;
};

// The catalogue: an ordered forest of at most three levels (artist, album,
// track), four wide text cells and one TNodeInfo per node, plus the view state
// that the commands read (selection, expanded nodes, sort column).
//
// Node pointers stay valid until the node is deleted. Every operation accepts
// a null node ("none") and treats it as documented.
// InsertNode, NextSibling, Parent, FirstChild and ChildCount are O(1);
// DeleteNode is O(size of the subtree). Destroying the tree tells the
// observer nothing.
class CatalogueTree {
 public:
  CatalogueTree();
  ~CatalogueTree();
  CatalogueTree(const CatalogueTree&) = delete;
  CatalogueTree& operator=(const CatalogueTree&) = delete;

  // The observer is not owned; null detaches it.
  void SetObserver(CatalogueObserver* observer);

  // Appends a node with four empty cells as the last child of `parent`
  // (null: the top level). Returns null when `parent` is already a track.
  CatalogueNode* InsertNode(CatalogueNode* parent);
  // Appends a node with `cells` and a record of `text` as the last child of
  // `parent` (null: the top level); the observer hears of it once, complete.
  // Returns null, changing nothing, when `parent` is already a track.
  // The texts are copied into the tree.
  CatalogueNode* AddNode(CatalogueNode* parent, const NodeCells& cells,
                         QByteArrayView text);
  // The node takes ownership; a previous record is released. For a null node
  // the record is released at once.
  void SetNodeInfo(CatalogueNode* node, std::unique_ptr<TNodeInfo> info);
  // Null when none is attached or `node` is null. A node made by AddNode
  // keeps its text compactly and builds its record on the first call, so
  // this const call needs the one thread that owns the tree; NodeText reads
  // the same text from any thread.
  const TNodeInfo* GetNodeInfo(CatalogueNode* node) const;
  // False when the node has no record (or is null); else *text is the
  // record's Text, valid until the node or its record changes.
  bool NodeText(const CatalogueNode* node, QByteArrayView* text) const;

  // Ignored for a null node or a column outside 0..3.
  void SetCell(CatalogueNode* node, int column, const QString& text);
  // The same, taking the text over instead of sharing it.
  void SetCell(CatalogueNode* node, int column, QString&& text);
  // Empty for a null node, a column outside 0..3 or a cell never set.
  QString GetCell(const CatalogueNode* node, int column) const;
  // The same without a copy: valid until the node or that cell changes.
  QStringView CellView(const CatalogueNode* node, int column) const;

  // Navigation. A null node has no children, siblings or parent (null, 0);
  // Parent of a top-level node is null.
  CatalogueNode* FirstTopLevel() const;
  CatalogueNode* FirstChild(const CatalogueNode* node) const;
  CatalogueNode* NextSibling(const CatalogueNode* node) const;
  CatalogueNode* Parent(const CatalogueNode* node) const;
  int ChildCount(const CatalogueNode* node) const;
  // Row of the node among its siblings, -1 for null. Rows are renumbered
  // lazily: O(1) while only appending, and after a deletion only the rows up
  // to the one asked for are counted again. IndexInParent and ChildAt update
  // that cache, so even these const calls need the one thread that owns the
  // tree.
  int IndexInParent(const CatalogueNode* node) const;
  // The child at `row` of `parent` (null: the top level), or null when `row`
  // is out of range. Walks from the nearest of the first child, the last
  // child and the child reached last, so rows asked in order cost O(1).
  CatalogueNode* ChildAt(const CatalogueNode* parent, int row) const;
  int TopLevelCount() const;
  int NodeCount() const;
  // kArtist for a top-level node (and for null), kAlbum below it, kTrack
  // below that.
  NodeLevel LevelOf(const CatalogueNode* node) const;
  // Depth-first, each parent before its children; null after the last node.
  CatalogueNode* NextInPreOrder(const CatalogueNode* node) const;
  int CountAlbums() const;

  // Moves every node of `other` to the end of the top level, in its order,
  // leaving `other` empty; nothing is copied or allocated. The observer hears
  // of each top-level node moved in as of an insertion (in a model's batch,
  // one insertion for all). Both trees need the same one thread while it
  // runs; `other` may have been built on another.
  void AppendTree(CatalogueTree& other);

  // Removes the node with its subtree and releases every TNodeInfo in it.
  // Clears the selection when the selected node goes with it. Null: nothing.
  void DeleteNode(CatalogueNode* node);
  // Removes every node and clears the selection.
  void ClearAll();
  // As ClearAll, to the observer too, but the nodes are moved to `bin` (as
  // AppendTree does) instead of being freed, so that freeing a large tree
  // can be left to another thread.
  void ClearInto(CatalogueTree& bin);
  // Deletes `node`; then its parent too when that is left without children
  // (one level only: an artist left without albums stays). Null: nothing.
  void DeleteNodeAndEmptyParent(CatalogueNode* node);

  // Sorts the children of `parent` (null: the top level) by SortColumn(),
  // below it too when `recursive`. Column 0: ordinal UTF-16 order of cell 0;
  // column 1: TextToInt of cell 1 in the system code page. Stable. With
  // SortColumn 2 or 3 nothing is sorted.
  void SortChildren(CatalogueNode* parent, bool recursive);
  int SortColumn() const { return sort_column_; }
  // A click on header section `column`: sets SortColumn, and for columns 0
  // and 1 sorts, recursively, the children of the selected node when it is
  // expanded, else of its parent (the top level with nothing selected). A
  // column outside 0..3 is ignored.
  void HeaderClick(int column);

  // The first node after `start` in pre-order whose cell 0 contains `text`,
  // both sides folded with FoldCase; `start` itself is not tested, and null
  // `start` means the first top-level node. Null when none (no wrap-around)
  // or when `text` is empty.
  CatalogueNode* FindNextByName(CatalogueNode* start,
                                const QString& text) const;

  CatalogueNode* Selected() const { return selected_; }
  // Null clears the selection.
  void Select(CatalogueNode* node);
  // A node without children never reads as expanded: a leaf has nothing to
  // show. The state set on it comes back when children arrive.
  bool IsExpanded(const CatalogueNode* node) const;
  void SetExpanded(CatalogueNode* node, bool expanded);
  // Nothing for a null node or a node without children.
  void ToggleExpanded(CatalogueNode* node);

 private:
  struct Impl;
  // Links an unannounced node in as the last child of `parent`; `nodes`
  // counts it with the subtree it brings.
  CatalogueNode* LinkNode(CatalogueNode* parent, CatalogueNode* node,
                          int nodes = 1);
  std::unique_ptr<Impl> impl_;
  CatalogueNode* selected_ = nullptr;
  int sort_column_ = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_CATALOGUE_TREE_H_

#include "catalogue/catalogue_tree.h"

#include <QStringView>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound {

// One node, and the head of its children's list. Siblings form an intrusive
// doubly linked list, so appending and unlinking never move other nodes.
//
// Rows are cached lazily: the children at positions [0, numbered) carry their
// true row. Every other child carries a row at least as large as its true one
// (a deletion before it leaves it one too high), so `row < numbered` tells a
// valid row from a stale one without any list walk.
class CatalogueNode {
 public:
  QString cells[kColumnCount];
  std::unique_ptr<TNodeInfo> info;

  CatalogueNode* parent = nullptr;  // the tree's root for top-level nodes
  CatalogueNode* prev = nullptr;
  CatalogueNode* next = nullptr;
  CatalogueNode* first_child = nullptr;
  CatalogueNode* last_child = nullptr;
  // The child that ChildAt reached last; null when unknown.
  CatalogueNode* cursor = nullptr;
  int child_count = 0;
  int numbered = 0;
  int row = 0;
  bool expanded = false;
};

struct CatalogueTree::Impl {
  // Parent of the top-level nodes; never handed out.
  CatalogueNode root;
  int node_count = 0;
  CatalogueObserver* observer = nullptr;

  static CatalogueNode* NewNode() { return new CatalogueNode; }
  static void DeleteNode(CatalogueNode* node) { delete node; }

  // Null for the root, so callers see "top level".
  CatalogueNode* Public(CatalogueNode* node) {
    return node == &root ? nullptr : node;
  }
  CatalogueNode* ListOf(CatalogueNode* parent) {
    return parent ? parent : &root;
  }
  bool IsRoot(const CatalogueNode* node) const { return node == &root; }

  // Frees `top` and everything below it without recursion; `top` must be
  // unlinked already. Returns the number of nodes freed.
  int FreeSubtree(CatalogueNode* top) {
    int freed = 0;
    CatalogueNode* node = top;
    for (;;) {
      while (node->first_child) node = node->first_child;
      ++freed;
      if (node == top) {
        DeleteNode(node);
        return freed;
      }
      CatalogueNode* parent = node->parent;
      parent->first_child = node->next;
      DeleteNode(node);
      node = parent->first_child ? parent->first_child : parent;
    }
  }

  // Frees every node below the root and leaves it empty.
  void FreeAll() {
    CatalogueNode* node = root.first_child;
    while (node) {
      CatalogueNode* next = node->next;
      FreeSubtree(node);
      node = next;
    }
    root.first_child = root.last_child = root.cursor = nullptr;
    root.child_count = root.numbered = 0;
    node_count = 0;
  }

  // Makes node->row valid, counting on from the nearest valid row before it.
  static void Renumber(CatalogueNode* node) {
    CatalogueNode* parent = node->parent;
    if (node->row < parent->numbered) return;
    CatalogueNode* from = node;
    while (from->prev && from->prev->row >= parent->numbered) from = from->prev;
    int row = from->prev ? from->prev->row + 1 : 0;
    for (CatalogueNode* n = from;; n = n->next) {
      n->row = row++;
      if (n == node) break;
    }
    parent->numbered = node->row + 1;
  }

  // Unlinks `node` from its parent's list and keeps the row cache honest.
  static void Unlink(CatalogueNode* node) {
    CatalogueNode* parent = node->parent;
    // Children before a node with a valid row keep theirs; with a stale row,
    // the node lies beyond the valid prefix and the prefix stays as it is.
    if (node->row < parent->numbered) parent->numbered = node->row;
    if (parent->cursor == node) parent->cursor = nullptr;
    (node->prev ? node->prev->next : parent->first_child) = node->next;
    (node->next ? node->next->prev : parent->last_child) = node->prev;
    --parent->child_count;
    node->prev = node->next = nullptr;
  }

  // What the comparison reads of one child, taken out once per sort so that
  // comparing does not go back to the nodes.
  struct SortEntry {
    std::u16string_view name;
    int number = 0;
    CatalogueNode* node = nullptr;
  };

  // Sorts the children of one node by `column` (0 or 1) and tells the
  // observer when their order changed.
  void SortOne(CatalogueNode* parent, int column,
               std::vector<SortEntry>& entries) {
    if (parent->child_count < 2) return;
    entries.clear();
    for (CatalogueNode* n = parent->first_child; n; n = n->next) {
      SortEntry entry;
      entry.node = n;
      if (column == kName) {
        const QString& name = n->cells[kName];
        entry.name = std::u16string_view(
            reinterpret_cast<const char16_t*>(name.constData()), name.size());
      } else {
        entry.number = WideTextToInt(n->cells[kYearNumber]);
      }
      entries.push_back(entry);
    }
    if (column == kName) {
      // Ordinal by UTF-16 unit; a prefix sorts first.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const SortEntry& a, const SortEntry& b) {
                         return a.name < b.name;
                       });
    } else {
      std::stable_sort(entries.begin(), entries.end(),
                       [](const SortEntry& a, const SortEntry& b) {
                         return a.number < b.number;
                       });
    }
    bool changed = false;
    CatalogueNode* n = parent->first_child;
    for (const auto& entry : entries) {
      if (entry.node != n) {
        changed = true;
        break;
      }
      n = n->next;
    }
    if (!changed) return;
    if (observer) observer->ChildrenAboutToBeReordered(Public(parent));
    CatalogueNode* prev = nullptr;
    int row = 0;
    for (const auto& entry : entries) {
      CatalogueNode* node = entry.node;
      node->prev = prev;
      node->row = row++;
      (prev ? prev->next : parent->first_child) = node;
      prev = node;
    }
    prev->next = nullptr;
    parent->last_child = prev;
    parent->numbered = parent->child_count;
    if (observer) observer->ChildrenReordered(Public(parent));
  }
};

CatalogueTree::CatalogueTree() : impl_(std::make_unique<Impl>()) {}

CatalogueTree::~CatalogueTree() { impl_->FreeAll(); }

void CatalogueTree::SetObserver(CatalogueObserver* observer) {
  impl_->observer = observer;
}

CatalogueNode* CatalogueTree::InsertNode(CatalogueNode* parent) {
  if (parent && LevelOf(parent) == NodeLevel::kTrack) return nullptr;
  // Allocated first: a failure then leaves the observer nothing half told.
  return LinkNode(parent, impl_->NewNode());
}

CatalogueNode* CatalogueTree::AddNode(CatalogueNode* parent, NodeCells cells,
                                      QByteArray text) {
  if (parent && LevelOf(parent) == NodeLevel::kTrack) return nullptr;
  auto info = std::make_unique<TNodeInfo>();
  info->Text = std::move(text);
  CatalogueNode* node = impl_->NewNode();
  for (int column = 0; column < kColumnCount; ++column) {
    node->cells[column] = std::move(cells[column]);
  }
  info->Item = node;
  node->info = std::move(info);
  return LinkNode(parent, node);
}

CatalogueNode* CatalogueTree::LinkNode(CatalogueNode* parent,
                                       CatalogueNode* node, int nodes) {
  CatalogueNode* list = impl_->ListOf(parent);
  if (impl_->observer) impl_->observer->NodeAboutToBeInserted(parent);
  node->parent = list;
  node->prev = list->last_child;
  node->row = list->child_count;
  (list->last_child ? list->last_child->next : list->first_child) = node;
  list->last_child = node;
  if (list->numbered == list->child_count) ++list->numbered;
  ++list->child_count;
  impl_->node_count += nodes;
  if (impl_->observer) impl_->observer->NodeInserted(node);
  return node;
}

void CatalogueTree::SetNodeInfo(CatalogueNode* node,
                                std::unique_ptr<TNodeInfo> info) {
  if (node) node->info = std::move(info);
}

const TNodeInfo* CatalogueTree::GetNodeInfo(CatalogueNode* node) const {
  return node ? node->info.get() : nullptr;
}

void CatalogueTree::SetCell(CatalogueNode* node, int column,
                            const QString& text) {
  if (!node || column < 0 || column >= kColumnCount) return;
  node->cells[column] = text;
  if (impl_->observer) impl_->observer->CellChanged(node, column);
}

void CatalogueTree::SetCell(CatalogueNode* node, int column, QString&& text) {
  if (!node || column < 0 || column >= kColumnCount) return;
  node->cells[column] = std::move(text);
  if (impl_->observer) impl_->observer->CellChanged(node, column);
}

QString CatalogueTree::GetCell(const CatalogueNode* node, int column) const {
  if (!node || column < 0 || column >= kColumnCount) return QString();
  return node->cells[column];
}

CatalogueNode* CatalogueTree::FirstTopLevel() const {
  return impl_->root.first_child;
}

CatalogueNode* CatalogueTree::FirstChild(const CatalogueNode* node) const {
  return node ? node->first_child : nullptr;
}

CatalogueNode* CatalogueTree::NextSibling(const CatalogueNode* node) const {
  return node ? node->next : nullptr;
}

CatalogueNode* CatalogueTree::Parent(const CatalogueNode* node) const {
  return node ? impl_->Public(node->parent) : nullptr;
}

int CatalogueTree::ChildCount(const CatalogueNode* node) const {
  return node ? node->child_count : 0;
}

int CatalogueTree::IndexInParent(const CatalogueNode* node) const {
  if (!node) return -1;
  auto* mutable_node = const_cast<CatalogueNode*>(node);
  Impl::Renumber(mutable_node);
  return mutable_node->row;
}

CatalogueNode* CatalogueTree::ChildAt(const CatalogueNode* parent,
                                      int row) const {
  CatalogueNode* list = impl_->ListOf(const_cast<CatalogueNode*>(parent));
  if (row < 0 || row >= list->child_count) return nullptr;
  // Start from whichever known position is closest: the first child, the
  // last one, or the cursor while its row is valid.
  CatalogueNode* node = list->first_child;
  int at = 0;
  if (list->cursor && list->cursor->row < list->numbered &&
      std::abs(list->cursor->row - row) < row) {
    node = list->cursor;
    at = node->row;
  }
  if (list->child_count - 1 - row < std::abs(at - row)) {
    node = list->last_child;
    at = list->child_count - 1;
  }
  // Every position passed is known: record it, and grow the valid prefix
  // while the positions reached adjoin it.
  auto record = [list](CatalogueNode* n, int position) {
    n->row = position;
    if (position == list->numbered) ++list->numbered;
  };
  record(node, at);
  while (at < row) {
    node = node->next;
    record(node, ++at);
  }
  while (at > row) {
    node = node->prev;
    record(node, --at);
  }
  list->cursor = node;
  return node;
}

int CatalogueTree::TopLevelCount() const { return impl_->root.child_count; }

int CatalogueTree::NodeCount() const { return impl_->node_count; }

NodeLevel CatalogueTree::LevelOf(const CatalogueNode* node) const {
  if (!node || impl_->IsRoot(node->parent)) return NodeLevel::kArtist;
  if (impl_->IsRoot(node->parent->parent)) return NodeLevel::kAlbum;
  return NodeLevel::kTrack;
}

CatalogueNode* CatalogueTree::NextInPreOrder(const CatalogueNode* node) const {
  if (!node) return nullptr;
  if (node->first_child) return node->first_child;
  // Climb until an ancestor has a next sibling; at most two levels here.
  for (; node && !impl_->IsRoot(node); node = node->parent) {
    if (node->next) return node->next;
  }
  return nullptr;
}

int CatalogueTree::CountAlbums() const {
  int albums = 0;
  for (CatalogueNode* node = FirstTopLevel(); node;
       node = NextInPreOrder(node)) {
    if (LevelOf(node) == NodeLevel::kAlbum) ++albums;
  }
  return albums;
}

void CatalogueTree::AppendTree(CatalogueTree& other) {
  if (&other == this) return;
  Impl& from = *other.impl_;
  while (CatalogueNode* node = from.root.first_child) {
    int size = 1;
    for (CatalogueNode* album = node->first_child; album; album = album->next) {
      size += 1 + album->child_count;
    }
    Impl::Unlink(node);
    from.node_count -= size;
    LinkNode(nullptr, node, size);
  }
  from.root.cursor = nullptr;
  from.root.numbered = 0;
  other.selected_ = nullptr;
}

void CatalogueTree::DeleteNode(CatalogueNode* node) {
  if (!node) return;
  CatalogueObserver* observer = impl_->observer;
  if (observer) observer->NodeAboutToBeRemoved(node);
  for (const CatalogueNode* s = selected_; s && !impl_->IsRoot(s);
       s = s->parent) {
    if (s == node) {
      selected_ = nullptr;
      break;
    }
  }
  CatalogueNode* parent = impl_->Public(node->parent);
  Impl::Unlink(node);
  impl_->node_count -= impl_->FreeSubtree(node);
  if (observer) observer->NodeRemoved(parent);
}

void CatalogueTree::ClearAll() {
  if (impl_->observer) impl_->observer->AboutToBeCleared();
  impl_->FreeAll();
  selected_ = nullptr;
  if (impl_->observer) impl_->observer->Cleared();
}

void CatalogueTree::ClearInto(CatalogueTree& bin) {
  if (&bin == this) return;
  if (impl_->observer) impl_->observer->AboutToBeCleared();
  CatalogueObserver* observer = impl_->observer;
  // Moved out unannounced: the observer hears of one clear.
  impl_->observer = nullptr;
  bin.AppendTree(*this);
  impl_->observer = observer;
  selected_ = nullptr;
  if (observer) observer->Cleared();
}

void CatalogueTree::DeleteNodeAndEmptyParent(CatalogueNode* node) {
  if (!node) return;
  CatalogueNode* parent = Parent(node);
  DeleteNode(node);
  if (parent && parent->child_count == 0) DeleteNode(parent);
}

void CatalogueTree::SortChildren(CatalogueNode* parent, bool recursive) {
  if (sort_column_ != kName && sort_column_ != kYearNumber) return;
  CatalogueNode* top = impl_->ListOf(parent);
  std::vector<Impl::SortEntry> entries;
  impl_->SortOne(top, sort_column_, entries);
  if (!recursive) return;
  // Pre-order through the subtree; each node's children are sorted before
  // the walk goes down into them.
  CatalogueNode* node = top->first_child;
  while (node) {
    impl_->SortOne(node, sort_column_, entries);
    if (node->first_child) {
      node = node->first_child;
      continue;
    }
    while (node != top && !node->next) node = node->parent;
    node = node == top ? nullptr : node->next;
  }
}

void CatalogueTree::HeaderClick(int column) {
  if (column < 0 || column >= kColumnCount) return;
  sort_column_ = column;
  if (column > kYearNumber) return;
  CatalogueNode* target = selected_;
  if (target && !IsExpanded(target) && Parent(target)) target = Parent(target);
  SortChildren(target, true);
}

CatalogueNode* CatalogueTree::FindNextByName(CatalogueNode* start,
                                             const QString& text) const {
  if (text.isEmpty()) return nullptr;
  const QString needle = FoldCase(text);
  QString folded;  // reused for every name, so the walk allocates rarely
  for (CatalogueNode* node = NextInPreOrder(start ? start : FirstTopLevel());
       node; node = NextInPreOrder(node)) {
    const QString& name = node->cells[0];
    if (name.size() < needle.size()) continue;
    folded.resize(name.size());
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < name.size(); ++i) out[i] = FoldUnit(in[i]);
    if (QStringView(folded).contains(needle)) return node;
  }
  return nullptr;
}

void CatalogueTree::Select(CatalogueNode* node) { selected_ = node; }

bool CatalogueTree::IsExpanded(const CatalogueNode* node) const {
  return node && node->expanded && node->child_count > 0;
}

void CatalogueTree::SetExpanded(CatalogueNode* node, bool expanded) {
  if (node) node->expanded = expanded;
}

void CatalogueTree::ToggleExpanded(CatalogueNode* node) {
  if (node && node->child_count > 0) node->expanded = !node->expanded;
}

}  // namespace albumhound

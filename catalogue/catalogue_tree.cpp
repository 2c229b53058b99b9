#include "catalogue/catalogue_tree.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/node_store.h"
#include "common/code_page.h"
#include "common/text.h"

namespace albumhound {

// A node's four cells and the text of its record, in one piece of the
// tree's store: the lengths, then the cells' UTF-16 units one after the
// other, then the text's bytes.
struct CellBlock {
  quint32 length[kColumnCount];
  quint32 text_length;

  static std::size_t BytesFor(const quint32 (&length)[kColumnCount],
                              std::size_t text_length) {
    std::size_t units = 0;
    for (quint32 n : length) units += n;
    return sizeof(CellBlock) + units * sizeof(char16_t) + text_length;
  }
  std::size_t Bytes() const { return BytesFor(length, text_length); }
  char16_t* Units() { return reinterpret_cast<char16_t*>(this + 1); }
  const char16_t* Units() const {
    return reinterpret_cast<const char16_t*>(this + 1);
  }
  QStringView Cell(int column) const {
    const char16_t* units = Units();
    for (int c = 0; c < column; ++c) units += length[c];
    return QStringView(units, length[column]);
  }
  QByteArrayView Text() const {
    const char16_t* units = Units();
    for (quint32 n : length) units += n;
    return QByteArrayView(reinterpret_cast<const char*>(units), text_length);
  }
};

// A TNodeInfo asked for or given; most nodes never have one (their text
// lives in their CellBlock). Listed so that the tree frees them without
// visiting its nodes.
struct NodeRecord {
  std::unique_ptr<TNodeInfo> info;
  NodeRecord* prev = nullptr;
  NodeRecord* next = nullptr;
};

// One node, and the head of its children's list. Siblings form an intrusive
// doubly linked list, so appending and unlinking never move other nodes.
// Nodes and their cells live in the tree's NodeStore and own nothing else
// than their record, so freeing a whole tree frees its store and records.
//
// Rows are cached lazily: the children at positions [0, numbered) carry their
// true row. Every other child carries a row at least as large as its true one
// (a deletion before it leaves it one too high), so `row < numbered` tells a
// valid row from a stale one without any list walk.
//
// A save reads the tree on another thread while the window's thread may move
// the row cache, the cursor and `expanded`: those stay fields of their own,
// never bits shared with what the save reads.
class CatalogueNode {
 public:
  CatalogueNode* parent = nullptr;  // the tree's root for top-level nodes
  CatalogueNode* prev = nullptr;
  CatalogueNode* next = nullptr;
  CatalogueNode* first_child = nullptr;
  CatalogueNode* last_child = nullptr;
  // The child that ChildAt reached last; null when unknown.
  CatalogueNode* cursor = nullptr;
  CellBlock* cells = nullptr;  // null: four empty cells and no text
  NodeRecord* record = nullptr;
  int child_count = 0;
  int numbered = 0;
  int row = 0;
  bool expanded = false;
  // Whether the node has a TNodeInfo: its record, or else its cells' text.
  bool has_info = false;
};

struct CatalogueTree::Impl {
  // Parent of the top-level nodes; never handed out.
  CatalogueNode root;
  int node_count = 0;
  CatalogueObserver* observer = nullptr;
  NodeStore store;
  NodeRecord* records = nullptr;

  ~Impl() { FreeAll(); }

  CatalogueNode* NewNode() {
    return new (store.Allocate(sizeof(CatalogueNode))) CatalogueNode;
  }

  // A block of `length` cells and `text_length` bytes, left to the caller
  // to fill.
  CellBlock* NewBlock(const quint32 (&length)[kColumnCount],
                      std::size_t text_length) {
    auto* block = static_cast<CellBlock*>(
        store.Allocate(CellBlock::BytesFor(length, text_length)));
    std::copy(std::begin(length), std::end(length), block->length);
    block->text_length = static_cast<quint32>(text_length);
    return block;
  }
  void FreeBlock(CellBlock* block) {
    if (block) store.Free(block, block->Bytes());
  }

  void SetRecord(CatalogueNode* node, std::unique_ptr<TNodeInfo> info) {
    if (info) {
      if (!node->record) {
        auto* record = new NodeRecord;
        record->next = records;
        if (records) records->prev = record;
        records = record;
        node->record = record;
      }
      node->record->info = std::move(info);
    } else if (NodeRecord* record = node->record) {
      (record->prev ? record->prev->next : records) = record->next;
      if (record->next) record->next->prev = record->prev;
      delete record;
      node->record = nullptr;
    }
  }

  void DeleteNode(CatalogueNode* node) {
    SetRecord(node, nullptr);
    FreeBlock(node->cells);
    node->~CatalogueNode();
    store.Free(node, sizeof(CatalogueNode));
  }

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

  // Frees every node at once and leaves the root empty.
  void FreeAll() {
    while (NodeRecord* record = records) {
      records = record->next;
      delete record;
    }
    store.Release();
    root.first_child = root.last_child = root.cursor = nullptr;
    root.child_count = root.numbered = 0;
    node_count = 0;
  }

  // Takes over the store and records of `other`, whose nodes are all being
  // moved here.
  void Adopt(Impl& other) {
    store.Adopt(other.store);
    if (NodeRecord* first = other.records) {
      NodeRecord* last = first;
      while (last->next) last = last->next;
      last->next = records;
      if (records) records->prev = last;
      records = first;
      other.records = nullptr;
    }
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

  // std::stable_sort takes a buffer from the heap on every call; most
  // lists here are an album's tracks or an artist's albums, a dozen or so,
  // where an insertion sort needs none and is faster anyway.
  template <typename Less>
  static void StableSort(std::vector<SortEntry>& entries, Less less) {
    constexpr std::size_t kShort = 32;
    if (entries.size() > kShort) {
      std::stable_sort(entries.begin(), entries.end(), less);
      return;
    }
    for (std::size_t i = 1; i < entries.size(); ++i) {
      SortEntry entry = entries[i];
      std::size_t j = i;
      for (; j > 0 && less(entry, entries[j - 1]); --j) {
        entries[j] = entries[j - 1];
      }
      entries[j] = entry;
    }
  }

  // Sorts the children of one node by `column` (0 or 1) and tells the
  // observer when their order changed.
  void SortOne(CatalogueNode* parent, int column,
               std::vector<SortEntry>& entries) {
    if (parent->child_count < 2) return;
    entries.clear();
    // The walk along the list waits for each node in turn; the cells are
    // asked for on the way and read only once the whole list is known, so
    // that their misses overlap instead of adding up.
    for (CatalogueNode* n = parent->first_child; n; n = n->next) {
      if (n->cells) __builtin_prefetch(n->cells);
      SortEntry entry;
      entry.node = n;
      entries.push_back(entry);
    }
    SortGathered(parent, column, entries);
  }

  // Sorts every list below `top` (and its own), one level of the tree after
  // the other. A walk along one list waits for each node in turn; here the
  // lists of several parents are walked side by side, so that the waits for
  // their nodes overlap.
  void SortSubtree(CatalogueNode* top, int column) {
    constexpr std::size_t kLanes = 8;
    std::array<std::vector<SortEntry>, kLanes> lanes;
    std::vector<CatalogueNode*> level{top};
    std::vector<CatalogueNode*> below;
    while (!level.empty()) {
      below.clear();
      for (std::size_t first = 0; first < level.size(); first += kLanes) {
        const std::size_t count = std::min(kLanes, level.size() - first);
        std::array<CatalogueNode*, kLanes> cursor{};
        for (std::size_t i = 0; i < count; ++i) {
          lanes[i].clear();
          cursor[i] = level[first + i]->first_child;
        }
        for (bool walking = true; walking;) {
          walking = false;
          for (std::size_t i = 0; i < count; ++i) {
            CatalogueNode* n = cursor[i];
            if (n == nullptr) continue;
            if (n->cells) __builtin_prefetch(n->cells);
            SortEntry entry;
            entry.node = n;
            lanes[i].push_back(entry);
            cursor[i] = n->next;
            walking = true;
          }
        }
        for (std::size_t i = 0; i < count; ++i) {
          CatalogueNode* parent = level[first + i];
          if (lanes[i].size() >= 2) SortGathered(parent, column, lanes[i]);
          // In their new order, the children that have lists of their own.
          for (const SortEntry& entry : lanes[i]) {
            if (entry.node->first_child) below.push_back(entry.node);
          }
        }
      }
      level.swap(below);
    }
  }

  // Sorts the children of `parent`, gathered in `entries` in their order,
  // and relinks them; tells the observer when their order changed. On
  // return `entries` holds them in the new order.
  void SortGathered(CatalogueNode* parent, int column,
                    std::vector<SortEntry>& entries) {
    for (SortEntry& entry : entries) {
      const CatalogueNode* n = entry.node;
      if (column == kName) {
        const QStringView name =
            n->cells ? n->cells->Cell(kName) : QStringView();
        entry.name = std::u16string_view(name.utf16(), name.size());
      } else {
        entry.number =
            n->cells ? WideTextToInt(n->cells->Cell(kYearNumber)) : 0;
      }
    }
    if (column == kName) {
      // Ordinal by UTF-16 unit; a prefix sorts first.
      StableSort(entries, [](const SortEntry& a, const SortEntry& b) {
        return a.name < b.name;
      });
    } else {
      StableSort(entries, [](const SortEntry& a, const SortEntry& b) {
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

CatalogueTree::~CatalogueTree() = default;

void CatalogueTree::SetObserver(CatalogueObserver* observer) {
  impl_->observer = observer;
}

CatalogueNode* CatalogueTree::InsertNode(CatalogueNode* parent) {
  if (parent && LevelOf(parent) == NodeLevel::kTrack) return nullptr;
  // Allocated first: a failure then leaves the observer nothing half told.
  return LinkNode(parent, impl_->NewNode());
}

CatalogueNode* CatalogueTree::AddNode(CatalogueNode* parent,
                                      const NodeCells& cells,
                                      QByteArrayView text) {
  if (parent && LevelOf(parent) == NodeLevel::kTrack) return nullptr;
  quint32 length[kColumnCount];
  for (int column = 0; column < kColumnCount; ++column) {
    length[column] = static_cast<quint32>(cells[column].size());
  }
  CellBlock* block = impl_->NewBlock(length, text.size());
  CatalogueNode* node;
  try {
    node = impl_->NewNode();
  } catch (...) {
    impl_->FreeBlock(block);
    throw;
  }
  char16_t* units = block->Units();
  for (const QString& cell : cells) {
    units = std::copy_n(reinterpret_cast<const char16_t*>(cell.constData()),
                        cell.size(), units);
  }
  if (!text.isEmpty()) {
    std::memcpy(reinterpret_cast<char*>(units), text.data(), text.size());
  }
  node->cells = block;
  node->has_info = true;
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
  if (!node) return;
  node->has_info = info != nullptr;
  impl_->SetRecord(node, std::move(info));
}

const TNodeInfo* CatalogueTree::GetNodeInfo(CatalogueNode* node) const {
  if (!node || !node->has_info) return nullptr;
  if (!node->record) {
    auto info = std::make_unique<TNodeInfo>();
    info->Text = node->cells->Text().toByteArray();
    info->Item = node;
    impl_->SetRecord(node, std::move(info));
  }
  return node->record->info.get();
}

bool CatalogueTree::NodeText(const CatalogueNode* node,
                             QByteArrayView* text) const {
  if (!node || !node->has_info) return false;
  *text = node->record ? QByteArrayView(node->record->info->Text)
                       : node->cells->Text();
  return true;
}

void CatalogueTree::SetCell(CatalogueNode* node, int column,
                            const QString& text) {
  if (!node || column < 0 || column >= kColumnCount) return;
  CellBlock* old = node->cells;
  quint32 length[kColumnCount] = {};
  if (old) std::copy(std::begin(old->length), std::end(old->length), length);
  length[column] = static_cast<quint32>(text.size());
  const QByteArrayView old_text = old ? old->Text() : QByteArrayView();
  CellBlock* block = impl_->NewBlock(length, old_text.size());
  char16_t* units = block->Units();
  for (int c = 0; c < kColumnCount; ++c) {
    const QStringView cell = c == column ? QStringView(text)
                             : old       ? old->Cell(c)
                                         : QStringView();
    units = std::copy_n(cell.utf16(), cell.size(), units);
  }
  if (!old_text.isEmpty()) {
    std::memcpy(reinterpret_cast<char*>(units), old_text.data(),
                old_text.size());
  }
  node->cells = block;
  impl_->FreeBlock(old);
  if (impl_->observer) impl_->observer->CellChanged(node, column);
}

void CatalogueTree::SetCell(CatalogueNode* node, int column, QString&& text) {
  SetCell(node, column, static_cast<const QString&>(text));
}

QString CatalogueTree::GetCell(const CatalogueNode* node, int column) const {
  return CellView(node, column).toString();
}

QStringView CatalogueTree::CellView(const CatalogueNode* node,
                                    int column) const {
  if (!node || !node->cells || column < 0 || column >= kColumnCount) {
    return QStringView();
  }
  return node->cells->Cell(column);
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
  impl_->Adopt(from);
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
  if (recursive) {
    impl_->SortSubtree(top, sort_column_);
  } else {
    std::vector<Impl::SortEntry> entries;
    impl_->SortOne(top, sort_column_, entries);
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
    const QStringView name = CellView(node, kName);
    if (name.size() < needle.size()) continue;
    folded.resize(name.size());
    const char16_t* in = name.utf16();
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

// Opening a catalogue when memory runs out at any allocation: the open fails
// with its message or succeeds whole, and the tree is never left half
// changed. This binary replaces the global operator new with one that can be
// told to fail from a given allocation on.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "support/catalogue_trees.h"

namespace {

// Allocations left before operator new starts failing; negative: never.
// Atomic: the open inflates on a thread of its own.
std::atomic<long> allocations_left{-1};

void* Allocate(std::size_t size) {
  long left = allocations_left.load();
  do {
    if (left == 0) throw std::bad_alloc();
  } while (left > 0 && !allocations_left.compare_exchange_weak(left, left - 1));
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace albumhound {
namespace {

using testing::AddNamed;

// Fails every allocation from the `after`-th on while it lives.
class FailingAllocations {
 public:
  explicit FailingAllocations(long after) { allocations_left = after; }
  ~FailingAllocations() { allocations_left = -1; }
};

// The tree in pre-order, a line per node: level and name; and whether the
// node count agrees with the nodes that a walk reaches.
std::vector<std::string> Walk(const CatalogueTree& tree) {
  std::vector<std::string> lines;
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextInPreOrder(node)) {
    lines.push_back(std::to_string(int(tree.LevelOf(node))) + " " +
                    tree.GetCell(node, kName).toStdString());
  }
  if (int(lines.size()) != tree.NodeCount()) lines.push_back("count differs");
  return lines;
}

TEST(OutOfMemoryTest, OpenFailsWholeOrSucceedsWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("three.cqm"));
  CatalogueTree saved;
  for (int a = 0; a < 3; ++a) {
    CatalogueNode* artist =
        AddNamed(saved, nullptr, QStringLiteral("Artist %1").arg(a));
    CatalogueNode* album = AddNamed(saved, artist, QStringLiteral("Album"));
    AddNamed(saved, album, QStringLiteral("One"));
    AddNamed(saved, album, QStringLiteral("Two"));
  }
  SaveCatalogueOptions options;
  options.temp_directory = dir.path();
  QString error;
  ASSERT_TRUE(SaveCatalogue(saved, file, &error, options));

  std::vector<std::string> expected_after = {"0 Kept"};
  for (const std::string& line : Walk(saved)) expected_after.push_back(line);
  bool opened = false;
  // Every allocation of the open fails in turn, until one open needs fewer.
  for (long after = 0; after < 100000 && !opened; ++after) {
    CatalogueTree tree;
    AddNamed(tree, nullptr, QStringLiteral("Kept"));
    error.clear();
    bool escaped = false;
    try {
      FailingAllocations failing(after);
      opened = LoadCatalogue(tree, file, &error);
    } catch (const std::bad_alloc&) {
      escaped = true;
    }
    ASSERT_FALSE(escaped) << "allocation " << after << " ran out of the open";
    if (opened) {
      EXPECT_EQ(Walk(tree), expected_after) << "allocation " << after;
    } else {
      EXPECT_EQ(error, QStringLiteral("Not enough memory to open the "
                                      "catalogue ") +
                           file)
          << "allocation " << after;
      ASSERT_EQ(Walk(tree), std::vector<std::string>{"0 Kept"})
          << "allocation " << after;
    }
  }
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace albumhound

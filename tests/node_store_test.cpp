/*
 * Exercises an allocator whose callers give the size again when they free a piece. The tests write
 * a known byte pattern into each piece they check and read it back later, so overlapping or lost
 * memory shows up as a broken pattern. They cover sizes from 1 to 70000 bytes, the handing over of
 * one store's pieces to another with Adopt, and use of a store after Release.
 */
#include "catalogue/node_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace albumhound {
namespace {

// Fills `bytes` at `piece` with a pattern of `seed`; Holds checks it.
void Fill(void* piece, std::size_t bytes, unsigned char seed) {
  auto* p = static_cast<unsigned char*>(piece);
  for (std::size_t i = 0; i < bytes; ++i)
    p[i] = static_cast<unsigned char>(seed + i);
}
bool Holds(const void* piece, std::size_t bytes, unsigned char seed) {
  const auto* p = static_cast<const unsigned char*>(piece);
  for (std::size_t i = 0; i < bytes; ++i) {
    // The cast wraps the sum as Fill does: seed 250 at index 10 gives 260, stored as 4. Without it
    // the comparison would fail for sums above 255.
    if (p[i] != static_cast<unsigned char>(seed + i)) return false;
  }
  return true;
}

class NodeStoreSizeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NodeStoreSizeTest, PiecesAreAlignedApartAndFreedRoomIsUsedAgain) {
  const std::size_t bytes = GetParam();
  NodeStore store;
  std::vector<void*> pieces;
  // More than one block's worth, so that pieces span blocks.
  const std::size_t count = std::max<std::size_t>(8, (3u << 20) / bytes);
  // One byte makes 3145728 pieces, 70000 bytes make 44. The floor of 8 keeps pieces[3] and
  // pieces[4] in range for larger sizes too.
  for (std::size_t i = 0; i < count; ++i) {
    void* piece = store.Allocate(bytes);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignof(void*), 0u);
    Fill(piece, bytes, static_cast<unsigned char>(i));
    pieces.push_back(piece);
  }
  // Checked only after the last piece is filled, so that a later piece overlapping an earlier one
  // is noticed.
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(Holds(pieces[i], bytes, static_cast<unsigned char>(i))) << i;
  }
  store.Free(pieces[3], bytes);
  // Up to 1024 bytes a freed piece must be the next one handed out for its size; above that the
  // address is left open. The sizes 1024 and 1025 test both sides of this limit.
  if (bytes <= 1024) {
    EXPECT_EQ(store.Allocate(bytes), pieces[3]);
  } else {
    Fill(store.Allocate(bytes), bytes, 9);
  }
  EXPECT_TRUE(Holds(pieces[4], bytes, 4));
}

INSTANTIATE_TEST_SUITE_P(Sizes, NodeStoreSizeTest,
                         ::testing::Values(1, 8, 20, 80, 1024, 1025, 70000));

TEST(NodeStoreTest, AdoptedPiecesOutliveTheStoreTheyCameFrom) {
  NodeStore kept;
  void* own = kept.Allocate(64);
  Fill(own, 64, 1);
  std::vector<void*> moved;
  {
    NodeStore other;
    for (int i = 0; i < 100000; ++i) {
      void* piece = other.Allocate(40);
      Fill(piece, 40, static_cast<unsigned char>(i));
      moved.push_back(piece);
    }
    void* large = other.Allocate(5000);
    Fill(large, 5000, 7);
    moved.push_back(large);
    kept.Adopt(other);
    // The other store is empty and usable again.
    Fill(other.Allocate(40), 40, 3);
  }
  for (int i = 0; i < 100000; ++i) {
    ASSERT_TRUE(Holds(moved[i], 40, static_cast<unsigned char>(i))) << i;
  }
  EXPECT_TRUE(Holds(moved.back(), 5000, 7));
  EXPECT_TRUE(Holds(own, 64, 1));
  // They are the keeper's to free now.
  kept.Free(moved.back(), 5000);
  kept.Free(moved[0], 40);
  EXPECT_EQ(kept.Allocate(40), moved[0]);
}

TEST(NodeStoreTest, ReleaseLeavesAStoreThatWorksAfresh) {
  NodeStore store;
  for (int i = 0; i < 1000; ++i) store.Allocate(100);
  void* large = store.Allocate(4000);
  // Leaves a freed 16-byte piece behind, which the same request after Release would get back if
  // the store still remembered it.
  store.Free(store.Allocate(16), 16);
  store.Release();
  // No free list survives the release.
  void* piece = store.Allocate(16);
  Fill(piece, 16, 5);
  EXPECT_TRUE(Holds(piece, 16, 5));
  Fill(store.Allocate(4000), 4000, 6);
  (void)large;
}

}  // namespace
}  // namespace albumhound

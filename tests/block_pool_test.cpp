#include "catalogue/block_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace albumhound {
namespace {

struct Item {
  char bytes[24];
};

TEST(BlockPoolTest, StorageIsDistinctAndReleasedStorageComesBackFirst) {
  BlockPool<Item, 4> pool;
  std::vector<void*> taken;
  for (int i = 0; i < 10; ++i) taken.push_back(pool.Take());  // three blocks
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), 10u);
  for (void* storage : taken) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(storage) % alignof(Item), 0u);
  }
  pool.Give(taken[7]);
  pool.Give(taken[2]);
  EXPECT_EQ(pool.Take(), taken[2]);
  EXPECT_EQ(pool.Take(), taken[7]);
  void* fresh = pool.Take();
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).count(fresh), 0u);
}

TEST(BlockPoolTest, ResetKeepsTheFirstBlocksAndCutsFromThemAgain) {
  BlockPool<Item, 4> pool;
  std::vector<void*> first;
  for (int i = 0; i < 12; ++i) first.push_back(pool.Take());
  pool.Give(first[11]);
  pool.Reset(2);
  // The free list went with the reset; the kept blocks are cut in order.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pool.Take(), first[i]) << i;
  // Then a new block: none of the kept storage is handed out twice.
  void* beyond = pool.Take();
  EXPECT_EQ(std::set<void*>(first.begin(), first.begin() + 8).count(beyond),
            0u);
}

}  // namespace
}  // namespace albumhound

#ifndef ALBUMHOUND_CATALOGUE_BLOCK_POOL_H_
#define ALBUMHOUND_CATALOGUE_BLOCK_POOL_H_

#include <cstddef>
#include <memory>
#include <vector>

namespace albumhound {

// Storage for objects of type T, cut from blocks of kPerBlock: a tree of
// 100,000 nodes costs a few hundred allocations instead of one per node, and
// its nodes lie together. Released storage is taken again first. Blocks go
// back to the heap only in Reset (once every object is gone) and with the
// pool. Take and Give do not construct or destroy.
template <typename T, int kPerBlock>
class BlockPool {
 public:
  void* Take() {
    if (free_ != nullptr) {
      Free* storage = free_;
      free_ = storage->next;
      return storage;
    }
    if (used_ == kPerBlock) {
      ++current_;
      used_ = 0;
    }
    if (current_ == blocks_.size())
      blocks_.push_back(std::make_unique<Block>());
    return blocks_[current_]->items[used_++];
  }

  void Give(void* storage) {
    Free* entry = static_cast<Free*>(storage);
    entry->next = free_;
    free_ = entry;
  }

  // Every object taken is gone: keeps the first `keep_blocks` blocks for the
  // next objects and frees the others.
  void Reset(size_t keep_blocks) {
    if (blocks_.size() > keep_blocks) blocks_.resize(keep_blocks);
    free_ = nullptr;
    current_ = 0;
    used_ = 0;
  }

 private:
  struct Free {
    Free* next;
  };
  static_assert(sizeof(T) >= sizeof(Free));
  struct Block {
    alignas(T) unsigned char items[kPerBlock][sizeof(T)];
  };

  std::vector<std::unique_ptr<Block>> blocks_;
  size_t current_ = 0;  // the block that new storage is cut from
  int used_ = 0;        // items of it handed out
  Free* free_ = nullptr;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_BLOCK_POOL_H_

#ifndef ALBUMHOUND_CATALOGUE_NODE_STORE_H_
#define ALBUMHOUND_CATALOGUE_NODE_STORE_H_

#include <array>
#include <cstddef>

namespace albumhound {

// The memory of one catalogue tree: small pieces carved out of large mapped
// blocks, so that a million nodes cost a few hundred allocations instead of
// several million, and freeing the whole tree unmaps the blocks without
// touching a node (nor leaving millions of small chunks for malloc to
// consolidate later). Pieces freed one by one go to a free list of their size
// and are used again; pieces too large for a block are mapped alone.
// Not thread-safe: one thread at a time.
class NodeStore {
 public:
  NodeStore() = default;
  ~NodeStore() { Release(); }
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;

  // Room for `bytes`, aligned for any pointer. Throws std::bad_alloc.
  void* Allocate(std::size_t bytes);
  // Gives back a piece of Allocate(bytes), the same `bytes`.
  void Free(void* piece, std::size_t bytes);
  // Takes over every piece of `other`, which is left empty. Room left on
  // `other`'s free lists is not used again until the store is released.
  void Adopt(NodeStore& other);
  // Frees every piece at once.
  void Release();

 private:
  static constexpr std::size_t kAlign = alignof(void*);
  // One huge page on x86-64 and most arm64 kernels.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 21;
  // Pieces up to this size come out of blocks; larger ones are mapped alone.
  static constexpr std::size_t kMaxSmall = 1024;

  static std::size_t Rounded(std::size_t bytes) {
    return (bytes + kAlign - 1) / kAlign * kAlign;
  }
  // Heads every mapping: blocks and large pieces, in one list.
  struct alignas(16) Mapping {
    Mapping* prev;
    Mapping* next;
    std::size_t bytes;
  };
  Mapping* Map(std::size_t bytes);
  // A block of kBlockBytes aligned to its size.
  Mapping* MapBlock();
  Mapping* Link(void* address, std::size_t bytes);
  void Unmap(Mapping* mapping);

  Mapping* mappings_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  // One list per size (Rounded(bytes) / kAlign), linked through the pieces.
  std::array<void*, kMaxSmall / kAlign + 1> free_{};
};

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_NODE_STORE_H_

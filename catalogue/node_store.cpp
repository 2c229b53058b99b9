#include "catalogue/node_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace albumhound {

NodeStore::Mapping* NodeStore::Map(std::size_t bytes) {
  bytes += sizeof(Mapping);
  void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) throw std::bad_alloc();
  return Link(address, bytes);
}

NodeStore::Mapping* NodeStore::MapBlock() {
  // Twice the size, trimmed to one aligned block: a block the kernel can
  // back with a single huge page, so that walking a large tree does not
  // miss the TLB on nearly every node.
  auto* wide =
      static_cast<char*>(mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (wide == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(wide);
  char* block = wide + (kBlockBytes - at % kBlockBytes) % kBlockBytes;
  if (block > wide) munmap(wide, block - wide);
  char* const tail = block + kBlockBytes;
  if (tail < wide + 2 * kBlockBytes)
    munmap(tail, wide + 2 * kBlockBytes - tail);
  // Only advice: without huge pages the block works as well.
  madvise(block, kBlockBytes, MADV_HUGEPAGE);
  return Link(block, kBlockBytes);
}

NodeStore::Mapping* NodeStore::Link(void* address, std::size_t bytes) {
  auto* mapping = new (address) Mapping{nullptr, mappings_, bytes};
  if (mappings_ != nullptr) mappings_->prev = mapping;
  mappings_ = mapping;
  return mapping;
}

void NodeStore::Unmap(Mapping* mapping) {
  (mapping->prev ? mapping->prev->next : mappings_) = mapping->next;
  if (mapping->next != nullptr) mapping->next->prev = mapping->prev;
  munmap(mapping, mapping->bytes);
}

void* NodeStore::Allocate(std::size_t bytes) {
  bytes = Rounded(std::max<std::size_t>(bytes, kAlign));
  if (bytes > kMaxSmall) return Map(bytes) + 1;
  void*& free_list = free_[bytes / kAlign];
  if (free_list != nullptr) {
    void* piece = free_list;
    free_list = *static_cast<void**>(piece);
    return piece;
  }
  if (static_cast<std::size_t>(end_ - next_) < bytes) {
    // A block is a whole number of pages, its head included.
    constexpr std::size_t kRoom = kBlockBytes - sizeof(Mapping);
    Mapping* block = MapBlock();
    next_ = reinterpret_cast<char*>(block + 1);
    end_ = next_ + kRoom;
  }
  void* piece = next_;
  next_ += bytes;
  return piece;
}

void NodeStore::Free(void* piece, std::size_t bytes) {
  if (piece == nullptr) return;
  bytes = Rounded(std::max<std::size_t>(bytes, kAlign));
  if (bytes > kMaxSmall) {
    Unmap(static_cast<Mapping*>(piece) - 1);
    return;
  }
  void*& free_list = free_[bytes / kAlign];
  *static_cast<void**>(piece) = free_list;
  free_list = piece;
}

void NodeStore::Adopt(NodeStore& other) {
  if (&other == this || other.mappings_ == nullptr) return;
  // The order of the mappings does not matter; ours keep our open block.
  Mapping* last = other.mappings_;
  while (last->next != nullptr) last = last->next;
  last->next = mappings_;
  if (mappings_ != nullptr) mappings_->prev = last;
  mappings_ = other.mappings_;
  if (next_ == nullptr) {
    next_ = other.next_;
    end_ = other.end_;
  }
  other.mappings_ = nullptr;
  other.next_ = other.end_ = nullptr;
  other.free_.fill(nullptr);
}

void NodeStore::Release() {
  while (mappings_ != nullptr) Unmap(mappings_);
  next_ = end_ = nullptr;
  free_.fill(nullptr);
}

}  // namespace albumhound

#ifndef ALBUMHOUND_PLATFORM_RESERVED_MEMORY_H_
#define ALBUMHOUND_PLATFORM_RESERVED_MEMORY_H_

#include <cstddef>

namespace albumhound {

// Address space for `size` bytes that never moves, reserved without charging
// memory for it: pages come in zeroed as they are first written, and all go
// back when the object goes. Use it for output of unknown length up to a cap.
class ReservedMemory {
 public:
  explicit ReservedMemory(std::size_t size);
  ~ReservedMemory();
  ReservedMemory(const ReservedMemory&) = delete;
  ReservedMemory& operator=(const ReservedMemory&) = delete;

  // Null when the system would not reserve that much (an address space
  // limit, strict overcommit).
  char* data() const { return data_; }

 private:
  char* data_ = nullptr;
  std::size_t size_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_RESERVED_MEMORY_H_

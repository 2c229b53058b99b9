#include "common/short_text.h"

#include <array>
#include <cstring>

namespace albumhound {
namespace {

// The bytes of a text of 1 to 7 bytes with its length in the top byte.
inline quint64 KeyOf(const char* p, qsizetype size) {
  quint64 bytes;
  if (size >= 4) {
    quint32 low;
    quint32 high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + size - 4, 4);
    bytes = low | quint64{high} << (8 * (size - 4));
  } else {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    bytes = u[0] | quint64{u[size / 2]} << (8 * (size / 2)) |
            quint64{u[size - 1]} << (8 * (size - 1));
  }
  return bytes | quint64(size) << 56;
}

// A direct-mapped cache: a slot holds the text that came to it last.
struct Table {
  static constexpr int kBits = 10;
  struct Slot {
    quint64 key = 0;  // 0: empty, as every key has a length
    QString wide;
  };
  const CodePage* page = nullptr;  // pages live as long as the process
  std::array<Slot, 1 << kBits> entries;
};

}  // namespace

QString ShortWide(const CodePage& page, QByteArrayView bytes) {
  if (bytes.size() > kShortTextBytes || bytes.isEmpty()) {
    return page.ToWide(bytes);
  }
  thread_local Table table;
  if (table.page != &page) {
    table.entries.fill(Table::Slot());
    table.page = &page;
  }
  const quint64 key = KeyOf(bytes.data(), bytes.size());
  Table::Slot& slot =
      table.entries[(key * 0x9E3779B97F4A7C15ull) >> (64 - Table::kBits)];
  if (slot.key != key) {
    slot.wide = page.ToWide(bytes);
    slot.key = key;
  }
  return slot.wide;
}

}  // namespace albumhound

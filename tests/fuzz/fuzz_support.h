#ifndef ALBUMHOUND_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define ALBUMHOUND_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace albumhound {
class CatalogueTree;
}

namespace albumhound::fuzz {

// Aborts with `what` when `condition` is false, so libFuzzer keeps the input.
void Check(bool condition, const char* what);

// A dump of every node (level, record text, four cells) in pre-order, for
// telling whether a tree changed.
QByteArray DumpTree(const CatalogueTree& tree);

// A folder of this process's own for files a target needs; made once.
QString ScratchDir();

// Writes `bytes` to `path`, replacing it.
void WriteFile(const QString& path, const QByteArray& bytes);

// Reads the fuzz input piece by piece: a piece ends at a zero byte or at the
// end of the input.
class Pieces {
 public:
  Pieces(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}
  QByteArray Next();
  bool AtEnd() const { return pos_ >= size_; }

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace albumhound::fuzz

#endif  // ALBUMHOUND_TESTS_FUZZ_FUZZ_SUPPORT_H_

/*
 * Gives fuzz targets an aborting check, a text dump of a tree for comparing states, a scratch
 * folder with a file writer, and a splitter that cuts the input at NUL bytes.
 */
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "catalogue/catalogue_tree.h"

namespace albumhound::fuzz {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // Aborting is what makes libFuzzer count a failed check as a crash and keep the input.
  std::abort();
}

QByteArray DumpTree(const CatalogueTree& tree) {
  QByteArray dump;
  // Nodes are written parents first, one after another, so nodes added after the last one only
  // lengthen the dump and the old dump stays its prefix.
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextInPreOrder(node)) {
    dump += QByteArray::number(static_cast<int>(tree.LevelOf(node)));
    dump += '|';
    if (const TNodeInfo* info = tree.GetNodeInfo(node)) dump += info->Text;
    for (int column = 0; column < kColumnCount; ++column) {
      dump += '|';
      dump += tree.GetCell(node, column).toUtf8();
    }
    dump += '\n';
  }
  return dump;
}

QString ScratchDir() {
  // Removed at exit; libFuzzer's -fork children each get their own.
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ahfuzz-XXXXXX"));
  Check(dir.isValid(), "scratch folder");
  return dir.path();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "open scratch");
  Check(file.write(bytes) == bytes.size(), "write scratch");
}

QByteArray Pieces::Next() {
  size_t end = pos_;
  while (end < size_ && data_[end] != '\0') ++end;
  QByteArray piece(data_ + pos_, static_cast<qsizetype>(end - pos_));
  // Steps over the NUL but not past the end: "a\0b" gives "a", then "b", then empty pieces.
  pos_ = end < size_ ? end + 1 : end;
  return piece;
}

}  // namespace albumhound::fuzz

// The catalogue archive reader and LoadCatalogue on arbitrary bytes.
//
// Byte 0 picks the system code page (bit 0: windows-1251, else UTF-8) and how
// the rest is used (bits 1-2):
//   0  the whole archive file, as it is;
//   1  a table of contents (stored with its right digest) and the data area;
//   2  a catalogue text, stored as a correct archive;
//   3  a catalogue text for AddCatalogueText alone.
// The archive digests cannot be guessed, so modes 1 and 2 let the fuzzer get
// past them to the table entries and the text.
//
// Checked: a failing load leaves the tree exactly as it was; a successful one
// keeps the nodes the tree had and adds the text's nodes after them; the
// reader never throws anything but ArchiveError.

#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <new>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/zlib_archive.h"
#include "common/code_page.h"
#include "tests/fuzz/fuzz_support.h"

namespace albumhound::fuzz {
namespace {

QByteArray Deflate(const QByteArray& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  Check(
      compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(raw.constData()),
                static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) == Z_OK,
      "deflate");
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

void AppendLe64(QByteArray& out, qint64 value) {
  char bytes[8];
  qToLittleEndian(value, bytes);
  out.append(bytes, 8);
}

void AppendDigest(QByteArray& out, const Md5Digest& digest) {
  out.append(reinterpret_cast<const char*>(digest.data()), 16);
}

// An archive whose header and table digest are right for `toc`.
QByteArray ArchiveWithToc(const QByteArray& toc, const QByteArray& data) {
  const QByteArray packed = Deflate(toc);
  QByteArray out("ZAR\0", 4);
  for (quint32 word : {1u, 0u, 0u}) {
    char bytes[4];
    qToLittleEndian(word, bytes);
    out.append(bytes, 4);
  }
  AppendLe64(out, packed.size());
  AppendDigest(out, Md5Of(toc));
  return out + packed + data;
}

QByteArray ArchiveOfText(const QByteArray& text) {
  const QByteArray packed = Deflate(text);
  QByteArray toc("temp\0/\0", 7);
  AppendLe64(toc, 0);
  AppendLe64(toc, packed.size());
  AppendDigest(toc, Md5Of(text));
  return ArchiveWithToc(toc, packed);
}

void FillStartTree(CatalogueTree& tree) {
  CatalogueNode* artist = tree.AddNode(
      nullptr, {QStringLiteral("Artist"), {}, {}, {}}, QByteArray("Artist"));
  CatalogueNode* album =
      tree.AddNode(artist,
                   {QStringLiteral("Album"), QStringLiteral("1976"),
                    QStringLiteral("33:00"), QStringLiteral("rock")},
                   QByteArray("Album"));
  tree.AddNode(album, {QStringLiteral("Track"), QStringLiteral("1"), {}, {}},
               QByteArray("Track"));
}

// Reads every entry of `archive` straight through the reader.
void ReadArchive(const QByteArray& archive) {
  QByteArray bytes = archive;
  QBuffer buffer(&bytes);
  try {
    TZLibReadArchive reader(&buffer);
    for (int i = 0; i < reader.EntryCount(); ++i) {
      try {
        reader.ExtractEntryData(i);
      } catch (const ArchiveError&) {
      }
    }
  } catch (const ArchiveError&) {
  }
}

void LoadArchive(const QByteArray& archive) {
  const QString path = ScratchDir() + QStringLiteral("/input.cqm");
  WriteFile(path, archive);
  CatalogueTree tree;
  FillStartTree(tree);
  const QByteArray before = DumpTree(tree);
  QString error;
  const bool loaded = LoadCatalogue(tree, path, &error);
  const QByteArray after = DumpTree(tree);
  if (!loaded) {
    Check(after == before, "failed load changed the tree");
    Check(!error.isEmpty(), "failed load without a message");
  } else {
    Check(after.startsWith(before), "load changed the nodes already there");
  }
}

}  // namespace
}  // namespace albumhound::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace albumhound;
  using namespace albumhound::fuzz;
  if (size == 0) return 0;
  SetCodePageForTesting((data[0] & 1) ? QByteArray("windows-1251")
                                      : QByteArray("UTF-8"));
  const int mode = (data[0] >> 1) & 3;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1,
                        static_cast<qsizetype>(size - 1));
  switch (mode) {
    case 0:
      ReadArchive(rest);
      LoadArchive(rest);
      break;
    case 1: {
      // The table is the first piece, the data area the rest.
      const qsizetype split = rest.indexOf("\xFF\xFF\xFF\xFF");
      const QByteArray toc = split < 0 ? rest : rest.left(split);
      const QByteArray area = split < 0 ? QByteArray() : rest.mid(split + 4);
      const QByteArray archive = ArchiveWithToc(toc, area);
      ReadArchive(archive);
      LoadArchive(archive);
      break;
    }
    case 2:
      LoadArchive(ArchiveOfText(rest));
      break;
    default: {
      CatalogueTree tree;
      FillStartTree(tree);
      const QByteArray before = DumpTree(tree);
      AddCatalogueText(tree, rest);
      Check(DumpTree(tree).startsWith(before), "text changed earlier nodes");
      // Once written, a tree reads back as the same text: the writer's
      // replacements (line breaks, characters the page cannot hold) are
      // made once and for all.
      const QByteArray text = CatalogueText(tree);
      CatalogueTree again;
      AddCatalogueText(again, text);
      Check(CatalogueText(again) == text, "catalogue text round trip");
      break;
    }
  }
  return 0;
}

#ifndef ALBUMHOUND_CATALOGUE_ZLIB_ARCHIVE_H_
#define ALBUMHOUND_CATALOGUE_ZLIB_ARCHIVE_H_

// The archive container of catalogue files:
//
//   header (40 bytes)   "ZAR\0", words 1, 0, 0 (32-bit), TocPackedSize
//                       (64-bit), MD5 of the decompressed table (16 bytes)
//   table of contents   one zlib stream; decompressed, entries back to back:
//                       name\0 path\0 DataOffset(64) PackedSize(64) MD5(16)
//   data area           one zlib stream per file, in table order
//
// Integers are little-endian; DataOffset counts from the start of the data
// area.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "catalogue/zlib_stream.h"

class QBuffer;
class QIODevice;

namespace albumhound {

// Any failure of the archive reader; what() is the message to show.
class ArchiveError : public std::runtime_error {
 public:
  explicit ArchiveError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// The reader's numbered errors. what() is "ZLibError(" + number + ") " + text.
class ZLibError : public ArchiveError {
 public:
  enum Number {
    kCorruptedToc = 1,   // "corrupted table of contents"
    kWrongFileType = 2,  // "corrupt file or not a correct file type"
    kEntryDigest = 3,    // "Saved=" + stored digest + " Found=" + computed
  };
  ZLibError(int number, const QString& text);
  int number() const { return number_; }

 private:
  int number_;
};

// An entry that inflates to more than the reader takes: not damage, but more
// than this program holds in memory.
class ArchiveTooLargeError : public ArchiveError {
 public:
  explicit ArchiveTooLargeError(qsizetype limit);
  qsizetype limit() const { return limit_; }

 private:
  qsizetype limit_;
};

inline constexpr int kArchiveHeaderSize = 40;
// Names and paths in the table are cut to this many bytes.
inline constexpr int kTocTextLimit = 256;

// The inflated table of contents is cut here (a real one lists one entry).
inline constexpr qsizetype kMaxTocSize = qsizetype{16} << 20;

using Md5Digest = std::array<unsigned char, 16>;

// Lowercase hexadecimal, byte 0 first.
QString DigestToHex(const Md5Digest& digest);
Md5Digest Md5Of(const QByteArray& data);

struct ArchiveHeader {
  std::array<char, 4> Signature{};
  quint32 HeaderWordA = 0;
  quint32 HeaderWordB = 0;
  quint32 HeaderWordC = 0;
  qint64 TocPackedSize = 0;
  Md5Digest TocDigest{};
};

// One table-of-contents entry. After reading, DataOffset is absolute: the
// stored value plus 40 plus TocPackedSize.
struct TTOCEntry {
  QByteArray EntryName;
  QByteArray EntryPath;
  qint64 DataOffset = 0;
  qint64 PackedSize = 0;
  Md5Digest Digest{};
};

// The files an archive is built from. Source names are file-system names;
// the table stores the part after the last "/", "\" or ":" in the system
// code page. Indexes outside the list are ignored by RemoveFile and read as
// empty by the getters.
class TZlibFilesList {
 public:
  // Appends with entry path "/"; returns the new index.
  int AddFile(const QString& source_name);
  // Inserts at `index`, clamped to 0..FileCount(); returns the index used.
  int InsertFile(int index, const QString& source_name,
                 const QByteArray& entry_path);
  void RemoveFile(int index);
  void ClearFiles();
  int FileCount() const { return static_cast<int>(files_.size()); }
  QString SourceName(int index) const;
  QByteArray EntryPathOf(int index) const;
  // What the last WriteArchive recorded for the file: compressed length and
  // MD5 of the content. 0 and all-zero for a file that did not exist.
  qint64 PackedSizeOf(int index) const;
  Md5Digest DigestOf(int index) const;

 private:
  friend class TZlibWriteArchive;
  struct File {
    QString source_name;
    QByteArray entry_path;
    qint64 packed_size = 0;
    Md5Digest digest{};
  };
  bool Valid(int index) const { return index >= 0 && index < FileCount(); }
  std::vector<File> files_;
};

// Builds an archive from a TZlibFilesList. Used once: fill Files(), set the
// target, WriteArchive().
class TZlibWriteArchive {
 public:
  TZlibWriteArchive();
  ~TZlibWriteArchive();
  TZlibWriteArchive(const TZlibWriteArchive&) = delete;
  TZlibWriteArchive& operator=(const TZlibWriteArchive&) = delete;

  TZlibFilesList& Files() { return files_; }

  // The stream the archive goes to; not owned. A target the writer created
  // itself is released when another one is set.
  void SetTarget(QIODevice* target);
  QIODevice* Target() const { return target_; }

  // Builds the whole archive in memory, then writes it to the target from
  // position 0 and cuts the target there when it is a buffer or a file.
  // Without a target, writes into an in-memory buffer of its own (Target()).
  // A listed file that does not exist is stored with no data. False, with
  // nothing written, when a listed file exists but cannot be read; false
  // also when the target does not take all bytes. ErrorString() says why.
  bool WriteArchive();
  QString ErrorString() const { return error_; }

 private:
  TZlibFilesList files_;
  QIODevice* target_ = nullptr;
  std::unique_ptr<QBuffer> owned_target_;
  QString error_;
};

// Reads an archive from a random-access stream (opened for reading when it
// is not open; not owned). The header and the table of contents are read and
// checked at construction; nothing else is read until ExtractEntry.
//
// Lengths and offsets from the file are never trusted: data is copied only
// from inside the stream, and an entry is inflated to at most
// `max_entry_size` bytes (kMaxInflatedSize), so damage of any kind ends in a
// digest error and a larger entry in ArchiveTooLargeError.
class TZLibReadArchive {
 public:
  // Throws ZLibError 2 (no "ZAR" signature), ZLibError 1 (table digest
  // mismatch) or ArchiveError (a table that ends inside an entry).
  explicit TZLibReadArchive(QIODevice* source,
                            qsizetype max_entry_size = kMaxInflatedSize);
  ~TZLibReadArchive();
  TZLibReadArchive(const TZLibReadArchive&) = delete;
  TZLibReadArchive& operator=(const TZLibReadArchive&) = delete;

  const ArchiveHeader& Header() const { return header_; }
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  // Throws ArchiveError for an index outside the table.
  const TTOCEntry& Entry(int index) const;

  // The decompressed content of entry `index`. Throws ArchiveError for an
  // index outside the table, ArchiveTooLargeError for content beyond
  // `max_entry_size` and ZLibError 3 when the content does not match its
  // digest.
  QByteArray ExtractEntryData(int index);
  // The same into `out`, room for MaxEntrySize() bytes that does not move,
  // returning the content's size; `grown(n)` is called (on this thread) each
  // time the first n bytes are final, before the digest is checked.
  qsizetype ExtractEntryDataInto(int index, char* out,
                                 const std::function<void(qsizetype)>& grown);
  qsizetype MaxEntrySize() const { return max_entry_size_; }
  // The same into `stream`, which is emptied first (opened read-write when it
  // is closed) and left at position 0 with the content, also when the digest
  // check fails. Returns `stream`; a null stream is an ArchiveError.
  QIODevice* ExtractEntry(int index, QIODevice* stream);
  // The same into a new in-memory stream.
  std::unique_ptr<QBuffer> ExtractEntry(int index);

 private:
  QIODevice* source_;
  qsizetype max_entry_size_;
  ArchiveHeader header_;
  std::vector<TTOCEntry> entries_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_ZLIB_ARCHIVE_H_

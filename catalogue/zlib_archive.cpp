/*
 * Turns a list of files into one archive in a single write, and reads such an archive back entry
 * by entry, checking MD5 digests. The writer packs each listed file first and records its packed
 * size and digest in the list, because the table of contents is then built from those records. The
 * reader checks the header, inflates the table and turns stored offsets into absolute ones at
 * construction. Extraction later seeks the same source, which must therefore outlive the reader.
 * Digests cover the uncompressed bytes on both sides, so one comparison catches damaged, shortened
 * and misplaced data alike.
 */
#include "catalogue/zlib_archive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

#include "catalogue/zlib_stream.h"
#include "common/code_page.h"

namespace albumhound {
namespace {

// The terminating zero is part of the signature: four bytes are written and four are compared.
constexpr char kSignature[] = "ZAR";
// DataOffset, PackedSize and Digest after an entry's name and path.
constexpr int kTocEntryNumbersSize = 8 + 8 + 16;

void AppendInt32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void AppendInt64(QByteArray& out, qint64 value) {
  char bytes[8];
  qToLittleEndian(value, bytes);
  out.append(bytes, 8);
}

void AppendDigest(QByteArray& out, const Md5Digest& digest) {
  out.append(reinterpret_cast<const char*>(digest.data()), 16);
}

// Reads exactly 16 bytes without a length check, so the caller must have made sure they are there.
Md5Digest ReadDigest(const char* bytes) {
  Md5Digest digest;
  std::memcpy(digest.data(), bytes, 16);
  return digest;
}

// A name or path as the table holds it: cut to 256 bytes and at a zero byte,
// then as many bytes as the text has once blanks and control characters are
// trimmed from both ends (so for a text without leading blanks: the text
// without its trailing ones).
QByteArray TocText(const QByteArray& text) {
  QByteArray buffer = text.left(kTocTextLimit);
  const qsizetype zero = buffer.indexOf('\0');
  if (zero >= 0) buffer.truncate(zero);
  qsizetype first = 0;
  qsizetype last = buffer.size();
  auto blank = [&](qsizetype i) {
    // Without the cast, code page bytes above 127 would be negative where char is signed and would
    // be trimmed as blanks.
    return static_cast<unsigned char>(buffer[i]) <= 32;
  };
  while (first < last && blank(first)) ++first;
  while (last > first && blank(last - 1)) --last;
  return buffer.left(last - first);
}

// The file-name part of a source name.
QString FileNamePart(const QString& source_name) {
  // Stays -1 when there is no separator, so mid(0) returns the whole name. For "C:\music\a.flac"
  // the last separator is at 8 and mid(9) gives "a.flac".
  qsizetype cut = -1;
  for (QChar separator : {QChar(u'/'), QChar(u'\\'), QChar(u':')}) {
    cut = std::max(cut, source_name.lastIndexOf(separator));
  }
  return source_name.mid(cut + 1);
}

// Empties a stream that extraction writes into.
void ResetStream(QIODevice* stream) {
  // Only buffers and files are actually emptied; another kind of device is just rewound. The final
  // seek is needed because clearing or resizing does not move the device's position.
  if (!stream->isOpen()) stream->open(QIODevice::ReadWrite);
  if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
    buffer->buffer().clear();
  } else if (auto* file = qobject_cast<QFileDevice*>(stream)) {
    file->resize(0);
  }
  stream->seek(0);
}

// Seeks to `offset` and narrows `size` to what lies inside a random-access
// source. False when nothing is there to read.
bool SeekInside(QIODevice* source, qint64 offset, qint64* size) {
  if (offset < 0 || *size <= 0) return false;
  if (!source->isSequential()) {
    // Checked before seeking: a writable QBuffer grows when seeked past its
    // end.
    const qint64 available = source->size() - offset;
    // With a source of 100 bytes, offset 90 and size 50 leave 10 bytes to read, while offset 100
    // leaves none.
    if (available <= 0) return false;
    *size = std::min(*size, available);
  }
  return source->seek(offset);
}

// Reads and inflates `size` bytes at `offset` of the source. Only bytes that
// lie inside a random-access source are read; anything else gives a shorter
// (possibly empty) input, which the digest check then rejects.
QByteArray InflateAt(QIODevice* source, qint64 offset, qint64 size,
                     qsizetype max_output = kMaxInflatedSize) {
  if (!SeekInside(source, offset, &size)) return {};
  return Inflate(source, size, max_output);
}

// The entry's content as inflated, and the digest of it in *found.
QByteArray InflateEntry(QIODevice* source, const TTOCEntry& entry,
                        qsizetype max_size, Md5Digest* found) {
  qint64 size = entry.PackedSize;
  QByteArray content;
  // Starts as the digest of no bytes. An empty file is packed to nothing, so SeekInside returns
  // false for it, and this value is what its stored digest has to match.
  QByteArray md5 = QCryptographicHash::hash({}, QCryptographicHash::Md5);
  if (SeekInside(source, entry.DataOffset, &size)) {
    bool cut = false;
    content = InflateWithMd5(source, size, &md5, max_size, &cut);
    // Has to come before the digest is read: InflateWithMd5 returns without setting md5 when the
    // output was cut.
    if (cut) throw ArchiveTooLargeError(max_size);
  }
  *found = ReadDigest(md5.constData());
  return content;
}

// Like InflateEntry, but the content goes straight to `out`, which needs room for max_size bytes.
// When there is nothing to read, `grown` is not called at all. When the content turns out too
// large, `grown` may already have reported part of it before the exception.
qsizetype InflateEntryInto(QIODevice* source, const TTOCEntry& entry, char* out,
                           qsizetype max_size,
                           const std::function<void(qsizetype)>& grown,
                           Md5Digest* found) {
  qint64 size = entry.PackedSize;
  qsizetype content_size = 0;
  QByteArray md5 = QCryptographicHash::hash({}, QCryptographicHash::Md5);
  if (SeekInside(source, entry.DataOffset, &size)) {
    bool cut = false;
    content_size =
        InflateWithMd5Into(source, size, out, max_size, &md5, &cut, grown);
    if (cut) throw ArchiveTooLargeError(max_size);
  }
  *found = ReadDigest(md5.constData());
  return content_size;
}

// Shared by all the extraction calls. Bytes missing from the source need no error of their own,
// since they change the computed digest and end up here.
void CheckDigest(const TTOCEntry& entry, const Md5Digest& found) {
  if (found != entry.Digest) {
    throw ZLibError(ZLibError::kEntryDigest,
                    QStringLiteral("Saved=") + DigestToHex(entry.Digest) +
                        QStringLiteral(" Found=") + DigestToHex(found));
  }
}

}  // namespace

// toStdString gives UTF-8, which message() relies on when it converts what() back.
ArchiveError::ArchiveError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

ArchiveTooLargeError::ArchiveTooLargeError(qsizetype limit)
    : ArchiveError(QStringLiteral("An archive entry holds more than %1 bytes")
                       .arg(limit)),
      limit_(limit) {}

ZLibError::ZLibError(int number, const QString& text)
    : ArchiveError(QStringLiteral("ZLibError(") + QString::number(number) +
                   QStringLiteral(") ") + text),
      number_(number) {}

QString DigestToHex(const Md5Digest& digest) {
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest.data()), 16).toHex());
}

Md5Digest Md5Of(const QByteArray& data) {
  return ReadDigest(
      QCryptographicHash::hash(data, QCryptographicHash::Md5).constData());
}

// --- TZlibFilesList ---

int TZlibFilesList::AddFile(const QString& source_name) {
  return InsertFile(FileCount(), source_name, QByteArrayLiteral("/"));
}

int TZlibFilesList::InsertFile(int index, const QString& source_name,
                               const QByteArray& entry_path) {
  // In a list of three files, index 9 becomes 3 and appends, and -1 becomes 0. Files at or after
  // the index move up by one, so indexes a caller kept may be out of date.
  index = std::clamp(index, 0, FileCount());
  File file;
  file.source_name = source_name;
  file.entry_path = entry_path;
  files_.insert(files_.begin() + index, std::move(file));
  return index;
}

void TZlibFilesList::RemoveFile(int index) {
  if (Valid(index)) files_.erase(files_.begin() + index);
}

void TZlibFilesList::ClearFiles() { files_.clear(); }

QString TZlibFilesList::SourceName(int index) const {
  return Valid(index) ? files_[index].source_name : QString();
}

QByteArray TZlibFilesList::EntryPathOf(int index) const {
  return Valid(index) ? files_[index].entry_path : QByteArray();
}

qint64 TZlibFilesList::PackedSizeOf(int index) const {
  return Valid(index) ? files_[index].packed_size : 0;
}

Md5Digest TZlibFilesList::DigestOf(int index) const {
  return Valid(index) ? files_[index].digest : Md5Digest{};
}

// --- TZlibWriteArchive ---

TZlibWriteArchive::TZlibWriteArchive() = default;
TZlibWriteArchive::~TZlibWriteArchive() = default;

void TZlibWriteArchive::SetTarget(QIODevice* target) {
  // Without this return, passing the writer's own buffer back in would destroy it below while
  // target_ still pointed to it.
  if (target == target_) return;
  target_ = target;
  owned_target_.reset();
}

bool TZlibWriteArchive::WriteArchive() {
  error_.clear();
  if (target_ == nullptr) {
    owned_target_ = std::make_unique<QBuffer>();
    target_ = owned_target_.get();
  }

  QByteArray data_area;
  // Taken by reference because the packed size and digest stored here are used by the table loop
  // below and by the list's getters.
  for (TZlibFilesList::File& file : files_.files_) {
    if (!QFileInfo::exists(file.source_name)) continue;
    QFile source(file.source_name);
    if (!source.open(QIODevice::ReadOnly)) {
      error_ = QStringLiteral("Cannot read %1: %2")
                   .arg(file.source_name, source.errorString());
      return false;
    }
    const QByteArray content = source.readAll();
    // readAll cannot report a failure through its result, so a partly read file is only noticed by
    // asking for the error.
    if (source.error() != QFileDevice::NoError) {
      error_ = QStringLiteral("Cannot read %1: %2")
                   .arg(file.source_name, source.errorString());
      return false;
    }
    const QByteArray packed = Deflate(content);
    data_area += packed;
    file.packed_size = packed.size();
    file.digest = Md5Of(content);
  }

  QByteArray toc;
  // A running sum of packed sizes, which is right only because data_area was filled in the same
  // list order. Packed sizes 10, 0 and 25 give offsets 0, 10 and 10.
  qint64 offset = 0;
  for (const TZlibFilesList::File& file : files_.files_) {
    toc += TocText(ToAnsi(FileNamePart(file.source_name)));
    // The zero ends the field for the reader; TocText has already cut the text at any zero of its
    // own.
    toc += '\0';
    toc += TocText(file.entry_path);
    toc += '\0';
    AppendInt64(toc, offset);
    AppendInt64(toc, file.packed_size);
    AppendDigest(toc, file.digest);
    offset += file.packed_size;
  }
  const QByteArray packed_toc = Deflate(toc);

  QByteArray archive;
  archive.reserve(kArchiveHeaderSize + packed_toc.size() + data_area.size());
  archive.append(kSignature, 4);  // with its zero byte
  AppendInt32(archive, 1);
  AppendInt32(archive, 0);
  AppendInt32(archive, 0);
  // The size is that of the compressed table, while the digest after it is taken from the
  // uncompressed one. The reader depends on both.
  AppendInt64(archive, packed_toc.size());
  AppendDigest(archive, Md5Of(toc));
  archive += packed_toc;
  archive += data_area;

  if (!target_->isOpen()) target_->open(QIODevice::ReadWrite);
  // The target is first written to here, after every file has been read, so a read error above
  // leaves its content as it was.
  if (!target_->seek(0) || target_->write(archive) != archive.size()) {
    error_ = QStringLiteral("Cannot write the archive: %1")
                 .arg(target_->errorString());
    return false;
  }
  // A target that held something longer keeps no stale tail.
  if (auto* buffer = qobject_cast<QBuffer*>(target_)) {
    if (buffer->buffer().size() > archive.size()) {
      buffer->buffer().truncate(archive.size());
    }
  } else if (auto* file = qobject_cast<QFileDevice*>(target_)) {
    if (file->size() > archive.size()) file->resize(archive.size());
  }
  return true;
}

// --- TZLibReadArchive ---

TZLibReadArchive::TZLibReadArchive(QIODevice* source, qsizetype max_entry_size)
    : source_(source), max_entry_size_(max_entry_size) {
  if (!source_->isOpen()) source_->open(QIODevice::ReadOnly);
  // A short source leaves the rest of the header zero.
  QByteArray raw;
  if (source_->seek(0)) raw = source_->read(kArchiveHeaderSize);
  raw.resize(kArchiveHeaderSize, '\0');
  const char* bytes = raw.constData();
  std::memcpy(header_.Signature.data(), bytes, 4);
  header_.HeaderWordA = qFromLittleEndian<quint32>(bytes + 4);
  header_.HeaderWordB = qFromLittleEndian<quint32>(bytes + 8);
  header_.HeaderWordC = qFromLittleEndian<quint32>(bytes + 12);
  header_.TocPackedSize = qFromLittleEndian<qint64>(bytes + 16);
  header_.TocDigest = ReadDigest(bytes + 24);

  // Comparing four bytes includes the zero, so a source starting with "ZARX" is refused. The three
  // header words are kept but not checked.
  if (qstrncmp(header_.Signature.data(), kSignature, 4) != 0) {
    throw ZLibError(ZLibError::kWrongFileType,
                    QStringLiteral("corrupt file or not a correct file type"));
  }

  // Each entry costs far more in memory than in the table, so the table
  // gets a tighter cap than the entries; a capped table fails its digest.
  const QByteArray toc = InflateAt(source_, kArchiveHeaderSize,
                                   header_.TocPackedSize, kMaxTocSize);
  // An archive without files passes: its packed table has size 0, InflateAt returns nothing, and
  // the stored digest is that of no bytes.
  if (Md5Of(toc) != header_.TocDigest) {
    throw ZLibError(ZLibError::kCorruptedToc,
                    QStringLiteral("corrupted table of contents"));
  }

  // Offsets from the file may be anything; the sum wraps instead of
  // overflowing, and extraction rejects what lies outside the source.
  const quint64 data_start =
      quint64(kArchiveHeaderSize) + quint64(header_.TocPackedSize);
  const char* const end = toc.constData() + toc.size();
  // Walks the table and returns the number of entries, storing them only when `store` is set. Both
  // passes make the same checks, so a malformed table already throws in the counting pass, before
  // any entry is stored.
  auto parse = [&](bool store) {
    int count = 0;
    const char* p = toc.constData();
    while (p < end) {
      const auto* name_end =
          static_cast<const char*>(std::memchr(p, 0, end - p));
      const auto* path_end = name_end == nullptr
                                 ? nullptr
                                 : static_cast<const char*>(std::memchr(
                                       name_end + 1, 0, end - name_end - 1));
      // The numbers are read without further checks, so all 32 bytes must lie before the end. When
      // the name's zero is the table's last byte, the second search covers 0 bytes and finds
      // nothing, which also lands here.
      if (path_end == nullptr || end - (path_end + 1) < kTocEntryNumbersSize) {
        throw ArchiveError(
            QStringLiteral("Stream read error: the table of contents of the "
                           "archive ends inside entry %1")
                .arg(count + 1));
      }
      const char* fixed = path_end + 1;
      if (store) {
        TTOCEntry entry;
        entry.EntryName = QByteArray(p, name_end - p);
        entry.EntryPath = QByteArray(name_end + 1, path_end - name_end - 1);
        // With a packed table of 60 bytes data_start is 100, so a stored offset of 10 becomes 110.
        // A sum that wraps to a negative value is refused by SeekInside.
        entry.DataOffset =
            qint64(quint64(qFromLittleEndian<qint64>(fixed)) + data_start);
        entry.PackedSize = qFromLittleEndian<qint64>(fixed + 8);
        entry.Digest = ReadDigest(fixed + 16);
        entries_.push_back(std::move(entry));
      }
      // Each entry takes at least 34 bytes, two zeros and 32 bytes of numbers, so the walk always
      // advances and the table's size cap also bounds the count.
      p = fixed + kTocEntryNumbersSize;
      ++count;
    }
    return count;
  };
  // Counted first: a large table then costs one allocation, not a doubling
  // series.
  entries_.reserve(parse(false));
  parse(true);
}

TZLibReadArchive::~TZLibReadArchive() = default;

const TTOCEntry& TZLibReadArchive::Entry(int index) const {
  // The extraction calls look up their entry through this check, so they need no range test of
  // their own.
  if (index < 0 || index >= EntryCount()) {
    throw ArchiveError(
        QStringLiteral("Archive entry %1 does not exist (entry count %2)")
            .arg(index)
            .arg(EntryCount()));
  }
  return entries_[index];
}

QByteArray TZLibReadArchive::ExtractEntryData(int index) {
  const TTOCEntry& entry = Entry(index);
  Md5Digest found;
  QByteArray content = InflateEntry(source_, entry, max_entry_size_, &found);
  CheckDigest(entry, found);
  return content;
}

qsizetype TZLibReadArchive::ExtractEntryDataInto(
    int index, char* out, const std::function<void(qsizetype)>& grown) {
  const TTOCEntry& entry = Entry(index);
  Md5Digest found;
  const qsizetype size =
      InflateEntryInto(source_, entry, out, max_entry_size_, grown, &found);
  // By now `out` is filled and `grown` has been called, so a caller that used the bytes early must
  // discard them if this throws.
  CheckDigest(entry, found);
  return size;
}

QIODevice* TZLibReadArchive::ExtractEntry(int index, QIODevice* stream) {
  if (stream == nullptr) {
    throw ArchiveError(QStringLiteral("No stream to extract into"));
  }
  // The stream is emptied before the index is checked and before anything is inflated. A bad index
  // or an entry that is too large therefore throws with the old content already gone.
  ResetStream(stream);
  const TTOCEntry& entry = Entry(index);
  Md5Digest found;
  const QByteArray content =
      InflateEntry(source_, entry, max_entry_size_, &found);
  stream->write(content);
  stream->seek(0);
  // Comes after the write and the rewind, so that on a mismatch the caller still has the content
  // that was found.
  CheckDigest(entry, found);
  return stream;
}

std::unique_ptr<QBuffer> TZLibReadArchive::ExtractEntry(int index) {
  auto stream = std::make_unique<QBuffer>();
  stream->open(QIODevice::ReadWrite);
  // If this throws, the new buffer is freed with the exception, so unlike the overload above, no
  // content is left to look at after a digest mismatch.
  ExtractEntry(index, stream.get());
  return stream;
}

}  // namespace albumhound

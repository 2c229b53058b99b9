#include "catalogue/catalogue_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/zlib_archive.h"
#include "common/code_page.h"
#include "common/text.h"
#include "platform/atomic_file.h"
#include "platform/program_dir.h"
#include "platform/reserved_memory.h"
#include "platform/temp_file.h"

namespace albumhound {
namespace {

constexpr int kLinesPerNode = 5;

void AppendLine(QByteArray& text, QByteArrayView line) {
  text.append(line);
  text.append("\r\n", 2);
}

// A CR or LF inside a name or cell (a first page is not normalised) would end
// its line early and shift every later record: the file gets blanks there.
void AppendFieldLine(QByteArray& text, QByteArrayView field) {
  const qsizetype start = text.size();
  text.append(field);
  // Values are short: one pass without early exit beats two memchr calls.
  bool has_break = false;
  for (const char c : field) has_break |= (c == '\r') | (c == '\n');
  if (has_break) {
    for (qsizetype i = start; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
    }
  }
  text.append("\r\n", 2);
}

}  // namespace

QByteArray CatalogueText(const CatalogueTree& tree, int code_page) {
  QByteArray text;
  CatalogueNode* node = tree.FirstTopLevel();
  if (node == nullptr) return text;
  const CodePage& page = CodePage::System();
  text.reserve(qsizetype{tree.NodeCount()} * 40 + 16);
  AppendLine(text, QByteArray::number(code_page));
  for (; node != nullptr; node = tree.NextInPreOrder(node)) {
    const char level = static_cast<char>('0' + int(tree.LevelOf(node)));
    AppendLine(text, QByteArrayView(&level, 1));
    // Read without GetNodeInfo, which may build a record: this runs on the
    // save's thread.
    QByteArrayView name;
    // Every node has its record; one without would otherwise lose its name.
    if (tree.NodeText(node, &name)) {
      AppendFieldLine(text, name);
    } else {
      AppendFieldLine(text, page.ToAnsi(tree.CellView(node, kName)));
    }
    for (int column = kYearNumber; column <= kGenre; ++column) {
      const QStringView cell = tree.CellView(node, column);
      AppendFieldLine(text, cell.isEmpty() ? QByteArray() : page.ToAnsi(cell));
    }
  }
  return text;
}

namespace {

// Walks the lines of a catalogue text (see SplitCatalogueLines), also of one
// that is still growing: a line then ends only at CR, a zero byte or the end
// of the whole text, waiting for more where the final bytes end.
class LineCursor {
 public:
  explicit LineCursor(QByteArrayView text)
      : LineCursor(text.data(), text.size(), nullptr) {}
  LineCursor(const char* text, qsizetype ready, GrowingText* more)
      : base_(text), p_(text), end_(text), more_(more) {
    Extend(ready);
  }

  // Upper bound of the number of lines left, of a text that does not grow.
  qsizetype MaxLines() const { return std::count(p_, end_, '\r') + 1; }

  // Lines are short: a plain scan beats one memchr call per line.
  bool Next(QByteArrayView* line) {
    if (p_ >= end_ && !Grow()) return false;
    const char* cr = p_;
    for (;;) {
      while (cr < end_ && *cr != '\r') ++cr;
      if (cr < end_ || !Grow()) break;
    }
    *line = QByteArrayView(p_, cr - p_);
    p_ = cr;
    if (p_ < end_) {
      ++p_;
      if ((p_ < end_ || Grow()) && *p_ == '\n') ++p_;
    }
    return true;
  }

 private:
  // Takes the bytes up to base_ + ready; the text ends at a zero byte.
  void Extend(qsizetype ready) {
    const char* limit = base_ + ready;
    if (limit <= end_) return;  // also an empty text, whose base may be null
    if (const void* zero = std::memchr(end_, 0, limit - end_)) {
      end_ = static_cast<const char*>(zero);
      more_ = nullptr;
    } else {
      end_ = limit;
    }
  }

  // True when the text went on beyond end_.
  bool Grow() {
    if (more_ == nullptr) return false;
    const char* before = end_;
    const qsizetype ready = more_->WaitBeyond(end_ - base_);
    if (base_ + ready <= end_) {
      more_ = nullptr;
      return false;
    }
    Extend(ready);
    return end_ > before;
  }

  const char* base_;
  const char* p_;
  const char* end_;
  GrowingText* more_;  // null once the text ends at end_
};

// Inserts one record's node under `parent`. `line` holds its five lines;
// `cells` is room reused from record to record (the tree copies the texts).
CatalogueNode* InsertRecord(CatalogueTree& tree, CatalogueNode* parent,
                            const QByteArrayView* line, const CodePage& page,
                            NodeCells& cells) {
  for (int column = kName; column <= kGenre; ++column) {
    page.ToWideInto(line[1 + column], &cells[column]);
  }
  return tree.AddNode(parent, cells, line[1]);
}

QString NoMemoryToOpen(const QString& file_name) {
  return QStringLiteral("Not enough memory to open the catalogue %1")
      .arg(file_name);
}

}  // namespace

QList<QByteArrayView> SplitCatalogueLines(QByteArrayView text) {
  LineCursor cursor(text);
  QList<QByteArrayView> lines;
  lines.reserve(cursor.MaxLines());
  QByteArrayView line;
  while (cursor.Next(&line)) lines.append(line);
  return lines;
}

namespace {

// Removes the top-level nodes after the first `count`, and all below them.
void KeepTopLevel(CatalogueTree& tree, int count) {
  while (tree.TopLevelCount() > count) {
    tree.DeleteNode(tree.ChildAt(nullptr, tree.TopLevelCount() - 1));
  }
}

void AddCatalogueLines(CatalogueTree& tree, LineCursor& cursor) {
  QByteArrayView line[kLinesPerNode];
  if (!cursor.Next(&line[0])) return;  // the code page number, not used
  const CodePage& page = CodePage::System();
  NodeCells cells;
  CatalogueNode* artist = nullptr;
  CatalogueNode* album = nullptr;
  // Every node added hangs below a top-level node after these.
  const int top_level_before = tree.TopLevelCount();
  try {
    for (;;) {
      int count = 0;
      while (count < kLinesPerNode && cursor.Next(&line[count])) ++count;
      if (count < kLinesPerNode) break;  // no whole record: ignored
      // The level is kept as a byte, as the file's readers always did: 256
      // reads as 0, -1 as 255.
      const int level = static_cast<unsigned char>(TextToInt(line[0]));
      if (level == int(NodeLevel::kArtist)) {
        artist = InsertRecord(tree, nullptr, line, page, cells);
      } else if (level == int(NodeLevel::kAlbum)) {
        if (artist == nullptr) continue;  // an album without an artist
        album = InsertRecord(tree, artist, line, page, cells);
      } else if (level == int(NodeLevel::kTrack)) {
        if (album == nullptr) continue;  // a track without an album
        InsertRecord(tree, album, line, page, cells);
      }
    }
  } catch (const std::bad_alloc&) {
    // All or nothing: a text too large for memory leaves the tree as it was.
    KeepTopLevel(tree, top_level_before);
    throw;
  }
}

}  // namespace

void AddCatalogueText(CatalogueTree& tree, QByteArrayView text) {
  LineCursor cursor(text);
  AddCatalogueLines(tree, cursor);
}

void AddGrowingCatalogueText(CatalogueTree& tree, const char* text,
                             GrowingText& more) {
  LineCursor cursor(text, 0, &more);
  AddCatalogueLines(tree, cursor);
}

bool BuildCatalogueArchive(const QByteArray& text, QByteArray* archive,
                           QString* error, const QString& temp_directory) {
  TemporaryFile temp;
  if (!temp.Create(
          temp_directory.isEmpty() ? ProgramDirectory() : temp_directory,
          QLatin1String(kCatalogueTempName), text, error)) {
    return false;
  }
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TZlibWriteArchive writer;
  writer.SetTarget(&buffer);
  writer.Files().AddFile(temp.FilePath());
  if (!writer.WriteArchive()) {
    *error = writer.ErrorString();
    return false;
  }
  // The writer reads the file by name; make sure that was still our file.
  if (!temp.StillOurs()) {
    *error = QStringLiteral(
                 "The temporary file %1 was replaced while the catalogue was "
                 "being saved")
                 .arg(temp.FilePath());
    return false;
  }
  *archive = buffer.data();
  return true;
}

bool SaveCatalogueText(const QByteArray& text, const QString& file_name,
                       QString* error, const QString& temp_directory) {
  QString reason;
  QByteArray archive;
  if (!BuildCatalogueArchive(text, &archive, &reason, temp_directory) ||
      !WriteFileAtomically(file_name, archive, &reason)) {
    if (error != nullptr) {
      *error = QStringLiteral("Cannot save the catalogue %1: %2")
                   .arg(file_name, reason);
    }
    return false;
  }
  return true;
}

bool SaveCatalogue(const CatalogueTree& tree, const QString& file_name,
                   QString* error, const SaveCatalogueOptions& options) {
  if (tree.FirstTopLevel() == nullptr) return true;
  return SaveCatalogueText(CatalogueText(tree, options.code_page), file_name,
                           error, options.temp_directory);
}

namespace {

// Opens the catalogue file for reading. False with *error.
bool OpenCatalogueFile(const QString& file_name, QFile& file, QString* error) {
  auto fail = [&](const QString& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  const QFileInfo info(file_name);
  // Opening a FIFO or a device could block or never end.
  if (info.exists() && !info.isFile()) {
    return fail(QStringLiteral("Cannot open the catalogue %1: not a file")
                    .arg(file_name));
  }
  file.setFileName(file_name);
  if (!file.open(QIODevice::ReadOnly)) {
    return fail(QStringLiteral("Cannot open the catalogue %1: %2")
                    .arg(file_name, file.errorString()));
  }
  return true;
}

// Runs `read`, which reads the archive in the open `file`; false with the
// message of its failure in *error.
template <typename Read>
bool ReadArchive(const QString& file_name, QFile& file, QString* error,
                 Read read) {
  auto fail = [&](const QString& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  try {
    read();
  } catch (const ArchiveTooLargeError& e) {
    // A size limit of ours, not damage.
    return fail(QStringLiteral("Cannot open the catalogue %1: it is too large "
                               "for this program (more than %2 MiB of text)")
                    .arg(file_name)
                    .arg(e.limit() >> 20));
  } catch (const ArchiveError& e) {
    // A read error shows as damage to the archive; name the real cause.
    if (file.error() != QFileDevice::NoError) {
      return fail(QStringLiteral("Cannot read the catalogue %1: %2")
                      .arg(file_name, file.errorString()));
    }
    return fail(e.message());
  }
  return true;
}

bool ReadCatalogueTextOrThrow(const QString& file_name, QByteArray* text,
                              QString* error) {
  QFile file;
  if (!OpenCatalogueFile(file_name, file, error)) return false;
  return ReadArchive(file_name, file, error, [&] {
    TZLibReadArchive reader(&file);
    *text = reader.ExtractEntryData(0);
  });
}

// The entry's text as an inflater on another thread makes it final.
class InflatedText final : public GrowingText {
 public:
  // From the inflater's thread: the first n bytes are final.
  void Grown(qsizetype n) {
    ready_.store(n, std::memory_order_release);
    // Taken so that a parser between its check and its wait hears of it.
    { std::lock_guard<std::mutex> lock(mutex_); }
    more_.notify_one();
  }
  // From the inflater's thread, once it is done.
  void Finish(std::exception_ptr failure) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::move(failure);
      done_ = true;
    }
    more_.notify_one();
  }

  qsizetype WaitBeyond(qsizetype have) override {
    const qsizetype ready = ready_.load(std::memory_order_acquire);
    if (ready > have) return ready;
    std::unique_lock<std::mutex> lock(mutex_);
    more_.wait(lock, [&] {
      return done_ || ready_.load(std::memory_order_acquire) > have;
    });
    // After a failure the rest of the parse is thrown away anyway.
    if (failure_) return have;
    return ready_.load(std::memory_order_acquire);
  }

  // After the inflater's thread is joined.
  std::exception_ptr failure() const { return failure_; }

 private:
  std::atomic<qsizetype> ready_{0};
  std::mutex mutex_;
  std::condition_variable more_;
  bool done_ = false;
  std::exception_ptr failure_;
};

// Parses the entry while another thread inflates it into `region`. On any
// failure the tree is put back as it was, and the inflater's failure, which
// an open without the overlap would have met first, wins over the parse's.
void AddInflatedEntry(CatalogueTree& tree, TZLibReadArchive& reader,
                      char* region) {
  InflatedText text;
  std::thread inflater([&] {
    std::exception_ptr failure;
    try {
      reader.ExtractEntryDataInto(0, region,
                                  [&](qsizetype n) { text.Grown(n); });
    } catch (...) {
      failure = std::current_exception();
    }
    text.Finish(std::move(failure));
  });
  const int top_level_before = tree.TopLevelCount();
  std::exception_ptr parse_failure;
  try {
    AddGrowingCatalogueText(tree, region, text);
  } catch (...) {
    parse_failure = std::current_exception();
  }
  inflater.join();
  if (text.failure() || parse_failure) KeepTopLevel(tree, top_level_before);
  if (text.failure()) std::rethrow_exception(text.failure());
  if (parse_failure) std::rethrow_exception(parse_failure);
}

bool LoadCatalogueOrThrow(CatalogueTree& tree, const QString& file_name,
                          QString* error) {
  QFile file;
  if (!OpenCatalogueFile(file_name, file, error)) return false;
  return ReadArchive(file_name, file, error, [&] {
    TZLibReadArchive reader(&file);
    reader.Entry(0);  // a table without it fails before any work
    // Address space for the largest entry, so the text never moves while
    // it is parsed; only what is written takes memory.
    ReservedMemory region(static_cast<std::size_t>(reader.MaxEntrySize()));
    if (region.data() != nullptr) {
      try {
        AddInflatedEntry(tree, reader, region.data());
        return;
      } catch (const std::system_error&) {
        // No thread to be had: the same work one step after the other.
      }
    }
    AddCatalogueText(tree, reader.ExtractEntryData(0));
  });
}

}  // namespace

bool ReadCatalogueText(const QString& file_name, QByteArray* text,
                       QString* error) {
  try {
    return ReadCatalogueTextOrThrow(file_name, text, error);
  } catch (const std::bad_alloc&) {
    if (error != nullptr) *error = NoMemoryToOpen(file_name);
    return false;
  }
}

bool LoadCatalogue(CatalogueTree& tree, const QString& file_name,
                   QString* error) {
  try {
    return LoadCatalogueOrThrow(tree, file_name, error);
  } catch (const std::bad_alloc&) {
    if (error != nullptr) *error = NoMemoryToOpen(file_name);
    return false;
  }
}

QString CatalogueFileName(const QString& chosen_name) {
  const qsizetype name_start = chosen_name.lastIndexOf(u'/') + 1;
  const qsizetype dot = chosen_name.lastIndexOf(u'.');
  QString name = chosen_name;
  if (dot > name_start) name.truncate(dot);
  return name + QStringLiteral(".cqm");
}

}  // namespace albumhound

#include "catalogue/catalogue_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <memory>
#include <new>

#include "catalogue/zlib_archive.h"
#include "common/code_page.h"
#include "common/text.h"
#include "platform/program_dir.h"
#include "platform/temp_file.h"

namespace albumhound {
namespace {

constexpr int kLinesPerNode = 5;

void AppendLine(QByteArray& text, QByteArrayView line) {
  text.append(line);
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
    const TNodeInfo* info = tree.GetNodeInfo(node);
    // Every node has its record; one without would otherwise lose its name.
    AppendLine(text, info != nullptr ? info->Text
                                     : page.ToAnsi(tree.GetCell(node, kName)));
    for (int column = kYearNumber; column <= kGenre; ++column) {
      AppendLine(text, page.ToAnsi(tree.GetCell(node, column)));
    }
  }
  return text;
}

QList<QByteArrayView> SplitCatalogueLines(QByteArrayView text) {
  const char* const begin = text.data();
  const char* end = begin + text.size();
  if (const void* zero = std::memchr(begin, 0, text.size())) {
    end = static_cast<const char*>(zero);
  }
  QList<QByteArrayView> lines;
  const char* p = begin;
  while (p < end) {
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    if (cr == nullptr) {
      lines.append(QByteArrayView(p, end - p));
      break;
    }
    lines.append(QByteArrayView(p, cr - p));
    p = cr + 1;
    if (p < end && *p == '\n') ++p;
  }
  return lines;
}

void AddCatalogueText(CatalogueTree& tree, QByteArrayView text) {
  const QList<QByteArrayView> lines = SplitCatalogueLines(text);
  const qsizetype records =
      lines.isEmpty() ? 0 : (lines.size() - 1) / kLinesPerNode;
  const CodePage& page = CodePage::System();
  CatalogueNode* artist = nullptr;
  CatalogueNode* album = nullptr;
  for (qsizetype record = 0; record < records; ++record) {
    const QByteArrayView* line = lines.constData() + 1 + record * kLinesPerNode;
    // The level is kept as a byte, as the file's readers always did: 256
    // reads as 0, -1 as 255.
    const int level = static_cast<unsigned char>(
        TextToInt(QByteArray::fromRawData(line[0].data(), line[0].size())));
    CatalogueNode* parent;
    switch (level) {
      case 0:
        parent = nullptr;
        break;
      case 1:
        if (artist == nullptr) continue;  // an album without an artist
        parent = artist;
        break;
      case 2:
        if (album == nullptr) continue;  // a track without an album
        parent = album;
        break;
      default:
        continue;
    }
    CatalogueNode* node = tree.InsertNode(parent);
    auto info = std::make_unique<TNodeInfo>();
    info->Text = line[1].toByteArray();
    info->Item = node;
    tree.SetNodeInfo(node, std::move(info));
    tree.SetCell(node, kName, page.ToWide(line[1]));
    for (int column = kYearNumber; column <= kGenre; ++column) {
      tree.SetCell(node, column, page.ToWide(line[1 + column]));
    }
    if (level == 0) {
      artist = node;
    } else if (level == 1) {
      album = node;
    }
  }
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
  if (!BuildCatalogueArchive(text, &archive, &reason, temp_directory)) {
    if (error != nullptr) {
      *error = QStringLiteral("Cannot save the catalogue %1: %2")
                   .arg(file_name, reason);
    }
    return false;
  }
  // Written beside the target and renamed over it only when complete.
  QSaveFile file(file_name);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(archive) != archive.size() || !file.commit()) {
    if (error != nullptr) {
      *error = QStringLiteral("Cannot save the catalogue %1: %2")
                   .arg(file_name, file.errorString());
    }
    file.cancelWriting();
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

bool ReadCatalogueText(const QString& file_name, QByteArray* text,
                       QString* error) {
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
  QFile file(file_name);
  if (!file.open(QIODevice::ReadOnly)) {
    return fail(QStringLiteral("Cannot open the catalogue %1: %2")
                    .arg(file_name, file.errorString()));
  }
  try {
    TZLibReadArchive reader(&file);
    *text = reader.ExtractEntryData(0);
  } catch (const ArchiveError& e) {
    // A read error shows as damage to the archive; name the real cause.
    if (file.error() != QFileDevice::NoError) {
      return fail(QStringLiteral("Cannot read the catalogue %1: %2")
                      .arg(file_name, file.errorString()));
    }
    return fail(e.message());
  } catch (const std::bad_alloc&) {
    return fail(QStringLiteral("Not enough memory to open the catalogue %1")
                    .arg(file_name));
  }
  return true;
}

bool LoadCatalogue(CatalogueTree& tree, const QString& file_name,
                   QString* error) {
  QByteArray text;
  if (!ReadCatalogueText(file_name, &text, error)) return false;
  AddCatalogueText(tree, text);
  return true;
}

QString CatalogueFileName(const QString& chosen_name) {
  const qsizetype name_start = chosen_name.lastIndexOf(u'/') + 1;
  const qsizetype dot = chosen_name.lastIndexOf(u'.');
  QString name = chosen_name;
  if (dot > name_start) name.truncate(dot);
  return name + QStringLiteral(".cqm");
}

}  // namespace albumhound

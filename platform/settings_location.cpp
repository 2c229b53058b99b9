#include "platform/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/program_dir.h"

namespace albumhound {
namespace {

QString EnvironmentPath(const char* name) {
  return QFile::decodeName(qgetenv(name));
}

// mkdir -p, with the last folder private to the user.
void CreatePrivateFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) return;
  const QString parent = QFileInfo(folder).absolutePath();
  if (!QDir().mkpath(parent)) return;
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace

bool FolderIsWritable(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString UserConfigFolder() {
  QString base = EnvironmentPath("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.config");
  }
  return QDir::cleanPath(base + QStringLiteral("/albumhound"));
}

QString SettingsFilePathFor(const QString& program_folder) {
  const QString name = QString::fromUtf16(kSettingsFileName);
  if (FolderIsWritable(program_folder)) {
    return QDir(program_folder).filePath(name);
  }
  const QString folder = UserConfigFolder();
  CreatePrivateFolder(folder);
  return QDir(folder).filePath(name);
}

QString CatalogueStartFolderFor(const QString& program_folder) {
  if (FolderIsWritable(program_folder)) return program_folder;
  return QDir::homePath();
}

FileLocations FileLocationsFor(const QString& program_folder) {
  FileLocations places;
  places.settings_path = SettingsFilePathFor(program_folder);
  places.catalogue_folder = CatalogueStartFolderFor(program_folder);
  places.temp_folder = program_folder;
  places.key_folder = UserConfigFolder();
  return places;
}

FileLocations ProgramFileLocations() {
  return FileLocationsFor(ProgramDirectory());
}

}  // namespace albumhound

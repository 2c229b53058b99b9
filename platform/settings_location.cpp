/*
 * Works out where a copy of the program keeps its files, from the settings file that may lie
 * beside it and from the XDG variables. ProgramFileLocations passes the running program's folder
 * to FileLocationsFor, which gathers the single answers. Nothing is cached: each call looks at the
 * environment and the disk again, and some create folders on the way.
 */
#include "platform/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/program_dir.h"

namespace albumhound {
namespace {

QString EnvironmentPath(const char* name) {
  // qgetenv gives an empty array for an unset variable, so unset and empty are treated alike.
  return QFile::decodeName(qgetenv(name));
}

// "$variable/albumhound", or "$HOME/fallback/albumhound" when the variable
// is no absolute path (the XDG rule: a relative one is ignored).
QString XdgFolder(const char* variable, const char* fallback) {
  QString base = EnvironmentPath(variable);
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + u'/' + QLatin1String(fallback);
  }
  // cleanPath drops doubled slashes: a variable of "/data/conf/" gives "/data/conf/albumhound".
  return QDir::cleanPath(base + QStringLiteral("/albumhound"));
}

// mkdir -p, with the last folder private to the user.
void CreatePrivateFolder(const QString& folder) {
  // A folder that exists already keeps the mode it has.
  if (QFileInfo(folder).isDir()) return;
  const QString parent = QFileInfo(folder).absolutePath();
  // Parents get the usual default mode; just the last folder is made with 0700.
  if (!QDir().mkpath(parent)) return;
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace

bool FolderIsWritable(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  // Creating a file in a folder takes search permission as well as write permission.
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool IsPortableCopy(const QString& program_folder) {
  if (program_folder.isEmpty()) return false;
  // A folder of that name does not make the copy portable; a link to a regular file does.
  return QFileInfo(QDir(program_folder)
                       .filePath(QString::fromUtf16(kSettingsFileName)))
      .isFile();
}

QString UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

QString UserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

QString UserRuntimeFolder() {
  const QString runtime = EnvironmentPath("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
    // Returned without checking that the folder exists.
    return QDir::cleanPath(runtime);
  }
  // Qt makes "runtime-$USER" (mode 0700) in the temporary folder.
  const QString made =
      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return made.isEmpty() ? QDir::tempPath() : made;
}

QString SettingsFilePathFor(const QString& program_folder) {
  const QString name = QString::fromUtf16(kSettingsFileName);
  if (IsPortableCopy(program_folder)) {
    return QDir(program_folder).filePath(name);
  }
  const QString folder = UserConfigFolder();
  CreatePrivateFolder(folder);
  return QDir(folder).filePath(name);
}

QString CatalogueStartFolderFor(const QString& program_folder) {
  if (IsPortableCopy(program_folder)) return program_folder;
  return QDir::homePath();
}

FileLocations FileLocationsFor(const QString& program_folder) {
  FileLocations places;
  places.settings_path = SettingsFilePathFor(program_folder);
  places.catalogue_folder = CatalogueStartFolderFor(program_folder);
  if (IsPortableCopy(program_folder)) {
    places.temp_folder = program_folder;
  } else {
    places.temp_folder = UserCacheFolder();
    CreatePrivateFolder(places.temp_folder);
  }
  // For a portable copy this folder is named but not created, since SettingsFilePathFor returned
  // before that step.
  places.key_folder = UserConfigFolder();
  places.socket_path = UserRuntimeFolder() + QStringLiteral("/Houndpad");
  return places;
}

FileLocations ProgramFileLocations() {
  return FileLocationsFor(ProgramDirectory());
}

}  // namespace albumhound

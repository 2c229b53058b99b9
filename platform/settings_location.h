#ifndef ALBUMHOUND_PLATFORM_SETTINGS_LOCATION_H_
#define ALBUMHOUND_PLATFORM_SETTINGS_LOCATION_H_

#include <QString>

namespace albumhound {

// Name of the settings file, wherever it lives.
inline constexpr char16_t kSettingsFileName[] = u"Albumhound.ini";

// Whether `folder` is an existing folder this process may create files in.
bool FolderIsWritable(const QString& folder);

// Whether the copy in `program_folder` is portable: a settings file already
// lies beside it. Only then does anything of the program go there.
bool IsPortableCopy(const QString& program_folder);

// The user's own folder of the program: "$XDG_CONFIG_HOME/albumhound", or
// "$HOME/.config/albumhound" when that variable is unset, empty or not an
// absolute path. Only names it; nothing is created. The settings of a copy
// that is not portable and the password key both live here.
QString UserConfigFolder();

// The user's cache folder of the program, named the same way from
// "$XDG_CACHE_HOME" or "$HOME/.cache". Only names it.
QString UserCacheFolder();

// The folder of the single-instance socket and its lock: "$XDG_RUNTIME_DIR"
// when it is set to an absolute path, else Qt's runtime folder (a private
// one under the system's temporary folder), else that temporary folder.
QString UserRuntimeFolder();

// Where the settings file lives for a program in `program_folder`: beside a
// portable copy, else in UserConfigFolder(), which is then created (mode
// 0700, its parents as needed). The path is returned even when that creation
// fails; saving there will fail in turn.
QString SettingsFilePathFor(const QString& program_folder);

// Where the catalogue file dialog starts: a portable copy's folder, else the
// user's home.
QString CatalogueStartFolderFor(const QString& program_folder);

// Every place a copy of the program keeps its files, decided together so that
// a change of where files go is made here only.
struct FileLocations {
  // The settings file, as SettingsFilePathFor.
  QString settings_path;
  // The folder the catalogue dialog starts in, as CatalogueStartFolderFor.
  QString catalogue_folder;
  // The folder of the catalogue's temporary file: a portable copy's folder,
  // else UserCacheFolder() (created, mode 0700).
  QString temp_folder;
  // The folder of the password key: UserConfigFolder().
  QString key_folder;
  // The single-instance socket: "Houndpad" in UserRuntimeFolder(). One per
  // user, portable or not.
  QString socket_path;
};
// For a program in `program_folder`; creates the user's folders when the
// files go there.
FileLocations FileLocationsFor(const QString& program_folder);
// The same for the running program.
FileLocations ProgramFileLocations();

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_SETTINGS_LOCATION_H_

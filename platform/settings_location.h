#ifndef ALBUMHOUND_PLATFORM_SETTINGS_LOCATION_H_
#define ALBUMHOUND_PLATFORM_SETTINGS_LOCATION_H_

#include <QString>

namespace albumhound {

// Name of the settings file, wherever it lives.
inline constexpr char16_t kSettingsFileName[] = u"Albumhound.ini";

// Whether `folder` is an existing folder this process may create files in.
bool FolderIsWritable(const QString& folder);

// The user's own folder of the program: "$XDG_CONFIG_HOME/albumhound", or
// "$HOME/.config/albumhound" when that variable is unset, empty or not an
// absolute path. Only names it; nothing is created.
QString UserConfigFolder();

// Where the settings file lives for a program in `program_folder`: beside the
// program when that folder can be written (a build folder, a portable copy),
// else in UserConfigFolder(), which is then created (mode 0700, its parents
// as needed). The path is returned even when that creation fails; saving
// there will fail in turn.
QString SettingsFilePathFor(const QString& program_folder);
// The same for the running program.
QString SettingsFilePath();

// Where the catalogue file dialog starts: the program's folder when it can be
// written, else the user's home.
QString CatalogueStartFolderFor(const QString& program_folder);
QString CatalogueStartFolder();

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_SETTINGS_LOCATION_H_

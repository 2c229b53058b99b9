#ifndef ALBUMHOUND_APP_APP_STATE_H_
#define ALBUMHOUND_APP_APP_STATE_H_

#include <QString>
#include <functional>

#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

class DataProtection;
class MainWindow;

// Where this copy of the program keeps its files, and the hooks into the
// system, decided once at start-up. Tests point them at their own folders.
struct AppPlatform {
  // The settings file ("Albumhound.ini").
  QString settings_path;
  // The folder the catalogue dialog starts in.
  QString catalogue_folder;
  // The folder of the catalogue's temporary file; empty: the program's.
  QString temp_folder;
  // Protects the proxy password in the settings file; null: this user's key.
  DataProtection* protection = nullptr;
  // Ends the dial-up connection that the program started; empty: nothing
  // to end.
  std::function<void()> hang_up;
};

// The values that several parts of the program share, owned by start-up and
// handed to the main window; nothing of it is global.
struct AppState {
  MainWindow* MainForm = nullptr;
  albumhound::Settings Settings;
  StopFlag StopRequested{false};
  bool DialUpStarted = false;
  // The code page of the encoding menu's item at start-up; catalogue files
  // record it.
  int CodePage = 28591;
  AppPlatform platform;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_APP_STATE_H_

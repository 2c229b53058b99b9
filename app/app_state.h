#ifndef ALBUMHOUND_APP_APP_STATE_H_
#define ALBUMHOUND_APP_APP_STATE_H_

#include <QString>

#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

class DataProtection;
class DialUp;
class MainWindow;
class PhoneBook;

// Where this copy of the program keeps its files, and the hooks into the
// system, made once at start-up and owned there; the main window gets them
// by reference and they outlive it. Tests bring their own folders and fakes.
struct AppPlatform {
  // The settings file ("Albumhound.ini").
  QString settings_path;
  // The folder the catalogue dialog starts in.
  QString catalogue_folder;
  // The folder of the catalogue's temporary file.
  QString temp_folder;
  // Protects the proxy password in the settings file.
  DataProtection& protection;
  // The dial-up entries and the dial-up program. The window hangs up at its
  // close whatever this program brought up.
  PhoneBook& phone_book;
  DialUp& dial_up;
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
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_APP_STATE_H_

#ifndef ALBUMHOUND_APP_STARTUP_H_
#define ALBUMHOUND_APP_STARTUP_H_

#include <QString>

#include "app/app_state.h"

namespace albumhound {

// Where this copy keeps its files: beside the program when its folder can be
// written (a portable copy), else the settings in the user's configuration
// folder and the catalogue dialog starting in the home folder.
AppPlatform DefaultPlatform();

// The program: the single-instance check, the main window with its create
// step, the event loop until the window is closed. Needs a QApplication.
// Exit code 0, also for a second start that only raised the first copy.
int RunProgram(AppPlatform platform, const QString& socket_path);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_STARTUP_H_

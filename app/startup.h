#ifndef ALBUMHOUND_APP_STARTUP_H_
#define ALBUMHOUND_APP_STARTUP_H_

#include <QString>
#include <QStringList>

#include "app/app_state.h"
#include "platform/data_protection.h"
#include "platform/dial_up.h"
#include "platform/phone_book.h"
#include "platform/settings_location.h"

namespace albumhound {

// The platform objects of one run, each made once, here: this user's key in
// the key folder of `places`, NetworkManager's phone book and dial-up. They
// live as long as this object, which must outlive the window given
// Platform(). Needs a QCoreApplication (the dial-up is a QObject).
class SystemPlatform {
 public:
  explicit SystemPlatform(const FileLocations& places);
  SystemPlatform(const SystemPlatform&) = delete;
  SystemPlatform& operator=(const SystemPlatform&) = delete;

  AppPlatform Platform();

 private:
  FileLocations places_;
  SodiumDataProtection protection_;
  NmcliPhoneBook phone_book_;
  NmcliDialUp dial_up_;
};

// The program: the single-instance check on `places.socket_path`, then the
// platform objects for `places`, the main window with its create step, the
// catalogues in `files` (as named on the command line) opened into it, the
// event loop until the window is closed. Needs a QApplication.
//
// A second start hands `files` to the running copy instead and ends. Exit
// code 0, also for a second start that handed over; 1 when a named file
// could not be handed over (each is told on stderr).
int RunProgram(const FileLocations& places, const QStringList& files = {});

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_STARTUP_H_

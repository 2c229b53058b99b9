#include "app/startup.h"

#include <QApplication>

#include "app/main_window.h"
#include "app/single_instance.h"

namespace albumhound {

SystemPlatform::SystemPlatform(const FileLocations& places)
    : places_(places), protection_(places.key_folder) {}

AppPlatform SystemPlatform::Platform() {
  return AppPlatform{.settings_path = places_.settings_path,
                     .catalogue_folder = places_.catalogue_folder,
                     .temp_folder = places_.temp_folder,
                     .protection = protection_,
                     .phone_book = phone_book_,
                     .dial_up = dial_up_};
}

int RunProgram(const FileLocations& places, const QString& socket_path) {
  // Checked before anything else, so that a second start neither reads nor
  // writes the settings file.
  SingleInstance instance(socket_path);
  if (!instance.Start()) return 0;

  // Made before the window and gone after it: the window hangs up through
  // the dial-up and saves with the key while it closes.
  SystemPlatform system(places);
  AppState state;
  MainWindow window(state, system.Platform());
  state.MainForm = &window;
  QObject::connect(&instance, &SingleInstance::RaiseRequested, &window,
                   &MainWindow::RaiseWindow);
  window.show();
  const int code = QApplication::exec();
  state.MainForm = nullptr;
  return code;
}

}  // namespace albumhound

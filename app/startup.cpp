#include "app/startup.h"

#include <QApplication>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "platform/settings_location.h"

namespace albumhound {

AppPlatform DefaultPlatform() {
  AppPlatform platform;
  platform.settings_path = SettingsFilePath();
  platform.catalogue_folder = CatalogueStartFolder();
  return platform;
}

int RunProgram(AppPlatform platform, const QString& socket_path) {
  // Checked before anything else, so that a second start neither reads nor
  // writes the settings file.
  SingleInstance instance(socket_path);
  if (!instance.Start()) return 0;

  AppState state;
  state.platform = std::move(platform);
  MainWindow window(state);
  state.MainForm = &window;
  QObject::connect(&instance, &SingleInstance::RaiseRequested, &window,
                   &MainWindow::RaiseWindow);
  window.show();
  const int code = QApplication::exec();
  state.MainForm = nullptr;
  return code;
}

}  // namespace albumhound

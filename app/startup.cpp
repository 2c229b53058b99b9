#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "platform/data_protection.h"
#include "platform/program_dir.h"
#include "settings/settings_file.h"

namespace albumhound {

AppPlatform DefaultPlatform() {
  AppPlatform platform;
  const QString program_dir = ProgramDirectory();
  if (QFileInfo(program_dir).isWritable()) {
    platform.settings_path = DefaultSettingsPath();
    platform.catalogue_folder = program_dir;
  } else {
    platform.settings_path =
        DefaultKeyFolder() + QStringLiteral("/Albumhound.ini");
    platform.catalogue_folder = QDir::homePath();
  }
  return platform;
}

int RunProgram(AppPlatform platform, const QString& socket_path) {
  // Checked before anything else, so that a second start neither reads nor
  // writes the settings file.
  SingleInstance instance(socket_path);
  if (!instance.Start()) return 0;

  AppState state;
  state.platform = std::move(platform);
  // The configuration folder may not exist yet; the settings are written
  // there at the close.
  QDir().mkpath(QFileInfo(state.platform.settings_path).path());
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

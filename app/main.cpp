#include <QApplication>

#include "app/language.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/settings_location.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The name titles the message boxes; the desktop file name lets Wayland
  // and X11 desktops tie the windows to the installed entry.
  QApplication::setApplicationName(QStringLiteral("Albumhound"));
  QGuiApplication::setDesktopFileName(
      QStringLiteral("org.albumhound.Albumhound"));
  // Before the first window, whose texts are set once.
  const albumhound::ProgramLanguage language;
  return albumhound::RunProgram(
      albumhound::ProgramFileLocations(),
      albumhound::SingleInstance::DefaultSocketPath());
}

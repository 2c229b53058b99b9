#include <QApplication>

#include "app/startup.h"
#include "platform/settings_location.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The name titles the message boxes; the desktop file name lets Wayland
  // and X11 desktops tie the windows to the installed entry.
  QApplication::setApplicationName(QStringLiteral("Albumhound"));
  QGuiApplication::setDesktopFileName(
      QStringLiteral("org.albumhound.Albumhound"));
  // Qt has taken its own options out; what is left names catalogues.
  return albumhound::RunProgram(albumhound::ProgramFileLocations(),
                                QCoreApplication::arguments().mid(1));
}

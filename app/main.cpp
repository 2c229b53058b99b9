#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/language.h"
#include "app/startup.h"
#include "platform/settings_location.h"

namespace {

// --version and --help are answered before Qt looks for a display, so they
// work without one; every other argument is left to Qt.
bool AnswerInformationOption(int argc, char** argv, int* status) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("albumhound %s\n", ALBUMHOUND_VERSION);
      *status = std::fflush(stdout) == 0 ? 0 : 1;
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "Usage: albumhound [--version | --help] [Qt options]\n"
          "Looks up discographies on MusicBrainz or the CD database and "
          "keeps them\n"
          "as catalogue files; a window, so it needs a display. "
          "albumhound-cli\n"
          "does the same without one.\n");
      *status = std::fflush(stdout) == 0 ? 0 : 1;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (AnswerInformationOption(argc, argv, &status)) return status;
  QApplication app(argc, argv);
  // The name titles the message boxes; the desktop file name lets Wayland
  // and X11 desktops tie the windows to the installed entry.
  QApplication::setApplicationName(QStringLiteral("Albumhound"));
  QGuiApplication::setDesktopFileName(
      QStringLiteral("org.albumhound.Albumhound"));
  // Before the first window, whose texts are set once.
  const albumhound::ProgramLanguage language;
  // Qt has taken its own options out; what is left names catalogues.
  return albumhound::RunProgram(albumhound::ProgramFileLocations(),
                                QCoreApplication::arguments().mid(1));
}

// Times searches in the program's window, shown on Qt's offscreen platform
// unless another is asked for: the words typed into SearchBox, the search
// run by SearchButton, the tree and its view filled as in the program.
//
//   albumhound_window_search --proxy HOST:PORT [--limit N] WORDS...
//
// Prints the wall time of the search in seconds and its final status line;
// exit status 1 when the search did not end with "Albums showed".

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "app/app_state.h"
#include "app/main_window.h"
#include "common/code_page.h"
#include "platform/data_protection.h"
#include "platform/dial_up.h"
#include "platform/phone_book.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments().mid(1);
  QString proxy;
  int limit = -1;
  QStringList words;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--proxy") && i + 1 < args.size()) {
      proxy = args[++i];
    } else if (args[i] == QLatin1String("--limit") && i + 1 < args.size()) {
      limit = args[++i].toInt();
    } else {
      words.append(args[i]);
    }
  }
  if (proxy.isEmpty() || words.isEmpty()) {
    std::fputs(
        "usage: albumhound_window_search --proxy HOST:PORT [--limit N] "
        "WORDS...\n",
        stderr);
    return 2;
  }

  // The settings file, the key and the temporary file of a window of its
  // own, so that nothing of the user's is touched.
  QTemporaryDir dir;
  albumhound::SodiumDataProtection protection(dir.filePath("key"));
  // NetworkManager's phone book and dial-up, as the program has them.
  albumhound::NmcliPhoneBook phone_book;
  albumhound::NmcliDialUp dial_up;
  albumhound::AppState state;
  const albumhound::AppPlatform platform{
      .settings_path = dir.filePath("Albumhound.ini"),
      .catalogue_folder = dir.path(),
      .temp_folder = dir.path(),
      .protection = protection,
      .phone_book = phone_book,
      .dial_up = dial_up};
  albumhound::MainWindow window(state, platform);
  state.Settings.DefaultConnect = false;
  state.Settings.Proxi = albumhound::ToAnsi(proxy);
  state.Settings.MaxAlbumCheck = limit >= 0;
  state.Settings.MaxAlbum = limit;
  window.show();
  QApplication::processEvents();

  window.findChild<QComboBox*>("SearchBox")->setEditText(words.join(u' '));
  QElapsedTimer timer;
  timer.start();
  window.findChild<QPushButton*>("SearchButton")->click();
  const double seconds = timer.nsecsElapsed() / 1e9;
  const QString status = window.findChild<QLabel*>("StatusLabel")->text();
  std::printf("%.4f\n%s\n", seconds, status.toUtf8().constData());
  // Shut down as the program does, the settings going to the folder above.
  window.close();
  return status.startsWith(QLatin1String("Albums showed")) ? 0 : 1;
}

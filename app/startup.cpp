#include "app/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "platform/hand_over_message.h"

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

int RunProgram(const FileLocations& places, const QStringList& files) {
  // Names as the user gave them, made absolute: the running copy may have
  // another working folder.
  QStringList absolute;
  for (const QString& file : files) {
    absolute.append(QFileInfo(file).absoluteFilePath());
  }
  QStringList handed;
  QStringList problems;
  for (const QString& file : absolute) {
    QString problem = HandOverPathProblem(file);
    if (problem.isEmpty() && handed.size() >= kMaxHandOverPaths) {
      problem = QStringLiteral("Too many files at once: %1 is left").arg(file);
    }
    if (problem.isEmpty()) {
      handed.append(file);
    } else {
      problems.append(problem);
    }
  }
  // Checked before anything else, so that a second start neither reads nor
  // writes the settings file.
  SingleInstance instance(places.socket_path);
  if (!instance.Start(handed)) {
    if (!instance.HandedOver()) return files.isEmpty() ? 0 : 1;
    for (const QString& problem : problems) {
      std::fprintf(stderr, "Albumhound: %s\n", qPrintable(problem));
    }
    return problems.isEmpty() ? 0 : 1;
  }

  // Made before the window and gone after it: the window hangs up through
  // the dial-up and saves with the key while it closes.
  SystemPlatform system(places);
  AppState state;
  MainWindow window(state, system.Platform());
  state.MainForm = &window;
  QObject::connect(&instance, &SingleInstance::RaiseRequested, &window,
                   &MainWindow::RaiseWindow);
  // Queued: an open may show a message box, which must not run inside the
  // socket's handler.
  QObject::connect(&instance, &SingleInstance::OpenRequested, &window,
                   &MainWindow::OpenCatalogueFiles, Qt::QueuedConnection);
  window.show();
  // The first copy opens what it was given itself, every name as the menu's
  // open would, so that a bad one is told in the window.
  if (!absolute.isEmpty()) {
    QTimer::singleShot(0, &window, [&window, absolute] {
      window.OpenCatalogueFiles(absolute);
    });
  }
  const int code = QApplication::exec();
  state.MainForm = nullptr;
  return code;
}

}  // namespace albumhound

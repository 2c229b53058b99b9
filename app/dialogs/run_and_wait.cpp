#include "app/dialogs/run_and_wait.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

namespace albumhound {

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon,
                  QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
}

WaitEnd RunAndWait(DialUp& dial_up, const QString& program,
                   const QString& parameters, QWidget* parent,
                   const MessageFunction& tell) {
  if (!dial_up.Start(program, parameters, QString::fromUtf16(kDialUpFolder))) {
    tell(parent, QStringLiteral("Error starting Connection"));
    return WaitEnd::kNotStarted;
  }

  QEventLoop loop;
  bool woken = false;
  const auto wake = [&loop, &woken] {
    woken = true;
    loop.quit();
  };
  QObject::connect(&dial_up, &DialUp::Ended, &loop, wake);
  QTimer poll;
  poll.setInterval(kExitCodePollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, wake);
  poll.start();

  WaitEnd end = WaitEnd::kEnded;
  while (dial_up.ExitCode() == kStillActive) {
    woken = false;
    loop.exec();
    // Only a quitting application ends the loop without our waking it.
    if (!woken) {
      end = WaitEnd::kTerminating;
      break;
    }
  }
  poll.stop();
  tell(parent, end == WaitEnd::kEnded ? QStringLiteral("Ok!")
                                      : QStringLiteral("Cancel"));
  return end;
}

}  // namespace albumhound

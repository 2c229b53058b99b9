/*
 * Runs a dial-up program to its end inside a nested event loop and reports the outcome as a
 * message and a WaitEnd. Process end, cancellation and a poll timer all merely wake the loop; the
 * decision is made afterwards from the cancel flag and the exit code, so a wake-up without news
 * just starts another round.
 */
#include "app/dialogs/run_and_wait.h"

#include <QCoreApplication>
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
                   const MessageFunction& tell, WaitCancel* cancel) {
  const QString error = QCoreApplication::translate(
      "albumhound::CommForm", "Error starting Connection");
  const auto cancelled = [cancel] {
    return cancel != nullptr && cancel->IsCancelled();
  };
  // An earlier Cancel() still counts until Reset(), so the program is not even started.
  if (cancelled()) return WaitEnd::kCancelled;
  if (!dial_up.Start(program, parameters, QString::fromUtf16(kDialUpFolder))) {
    tell(parent, error);
    return WaitEnd::kNotStarted;
  }

  QEventLoop loop;
  bool woken = false;
  const auto wake = [&loop, &woken] {
    woken = true;
    loop.quit();
  };
  // With the loop as context, the connections end with it and cannot call into dead locals.
  QObject::connect(&dial_up, &DialUp::Ended, &loop, wake);
  if (cancel != nullptr) {
    QObject::connect(cancel, &WaitCancel::Cancelled, &loop, wake);
  }
  QTimer poll;
  poll.setInterval(kExitCodePollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, wake);
  poll.start();

  WaitEnd end = WaitEnd::kEnded;
  while (!cancelled() && dial_up.ExitCode() == kStillActive) {
    // Cleared before each round, or an earlier wake-up would hide the application's quit.
    woken = false;
    loop.exec();
    // Only a quitting application ends the loop without our waking it.
    if (!woken) {
      end = WaitEnd::kTerminating;
      break;
    }
  }
  poll.stop();
  // Cancellation wins even if the program has ended meanwhile.
  if (cancelled()) end = WaitEnd::kCancelled;
  if (end != WaitEnd::kEnded) {
    dial_up.Abandon();
    if (end == WaitEnd::kTerminating)
      tell(parent,
           QCoreApplication::translate("albumhound::CommForm", "Cancel"));
    return end;
  }
  if (dial_up.ExitCode() != 0) {
    tell(parent, error);
    return WaitEnd::kFailed;
  }
  tell(parent, QCoreApplication::translate("albumhound::CommForm", "Ok!"));
  return WaitEnd::kEnded;
}

}  // namespace albumhound

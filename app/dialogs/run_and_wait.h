#ifndef ALBUMHOUND_APP_DIALOGS_RUN_AND_WAIT_H_
#define ALBUMHOUND_APP_DIALOGS_RUN_AND_WAIT_H_

#include <QObject>
#include <QString>
#include <functional>

#include "platform/dial_up.h"

class QWidget;

namespace albumhound {

// Shows one of the dial-up's messages to the user over `parent`.
using MessageFunction =
    std::function<void(QWidget* parent, const QString& text)>;

// A modal box with an "OK" button, titled with the application's display
// name, brought to the front.
void ShowMessage(QWidget* parent, const QString& text);

// How often a running program's exit code is read while nothing else wakes
// the wait.
inline constexpr int kExitCodePollMs = 200;

enum class WaitEnd {
  kNotStarted,   // told "Error starting Connection"
  kFailed,       // ended with an exit code other than 0; told the same
  kEnded,        // ended with exit code 0; told "Ok!"
  kCancelled,    // called off through its WaitCancel; told nothing
  kTerminating,  // the application was told to quit first; told "Cancel"
};

// Calls off a RunAndWait from a handler that runs during its wait.
class WaitCancel : public QObject {
  Q_OBJECT

 public:
  void Cancel() {
    cancelled_ = true;
    emit Cancelled();
  }
  bool IsCancelled() const { return cancelled_; }
  void Reset() { cancelled_ = false; }

 signals:
  void Cancelled();

 private:
  bool cancelled_ = false;
};

// Starts `program` with `parameters` through `dial_up` and waits for its end
// while the event loop keeps running, so windows repaint and take input. The
// wait sleeps until the process ends, the poll timer reads its exit code or
// `cancel` is called; it never spins. A wait that is called off or cut short
// by the application's quit abandons the dial. The outcome goes to `tell`
// (over `parent`).
WaitEnd RunAndWait(DialUp& dial_up, const QString& program,
                   const QString& parameters, QWidget* parent,
                   const MessageFunction& tell = ShowMessage,
                   WaitCancel* cancel = nullptr);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DIALOGS_RUN_AND_WAIT_H_

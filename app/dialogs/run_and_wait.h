#ifndef ALBUMHOUND_APP_DIALOGS_RUN_AND_WAIT_H_
#define ALBUMHOUND_APP_DIALOGS_RUN_AND_WAIT_H_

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
  kEnded,        // told "Ok!", whatever the exit code
  kTerminating,  // the application was told to quit first; told "Cancel"
};

// Starts `program` with `parameters` through `dial_up` and waits for its end
// while the event loop keeps running, so windows repaint and take input. The
// wait sleeps until the process ends or the poll timer reads its exit code;
// it never spins. The outcome goes to `tell` (over `parent`).
WaitEnd RunAndWait(DialUp& dial_up, const QString& program,
                   const QString& parameters, QWidget* parent,
                   const MessageFunction& tell = ShowMessage);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DIALOGS_RUN_AND_WAIT_H_

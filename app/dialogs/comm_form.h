#ifndef ALBUMHOUND_APP_DIALOGS_COMM_FORM_H_
#define ALBUMHOUND_APP_DIALOGS_COMM_FORM_H_

#include <QDialog>

#include "app/dialogs/run_and_wait.h"
#include "platform/dial_up.h"
#include "platform/phone_book.h"
#include "search/connection_dialog.h"

class QListWidget;

namespace albumhound {

// The connection dialog: the phone book's entries, unsorted, none picked.
// "Ok" dials the entry picked last (the first one when none was picked, an
// empty name when there are none) through the dial-up program, waits for it
// while the event loop runs, tells the outcome and closes; the dial-up
// counts as started only when the dial worked. "Cancel", Esc, closing the
// window or Cancel() leave it not started, also during the wait, which they
// end at once, abandoning the dial.
class CommForm : public QDialog, public ConnectionDialog {
  Q_OBJECT

 public:
  CommForm(PhoneBook& phone_book, DialUp& dial_up, QWidget* parent = nullptr,
           MessageFunction tell = ShowMessage);

  // Shows the dialog modally; returns DialUpStarted.
  bool Run() override;
  // Closes the dialog of a Run() in progress as "Cancel" does.
  void Cancel() override;
  bool DialUpStarted() const { return dial_up_started_; }

  void reject() override;

 private:
  void Dial();

  DialUp& dial_up_;
  MessageFunction tell_;
  QListWidget* entries_;
  WaitCancel cancel_;
  bool dial_up_started_ = false;
  bool dialling_ = false;
  bool running_ = false;
};

// What the search driver is handed: every Run() builds a fresh CommForm over
// `parent` from the phone book as it is then.
class CommFormOpener final : public ConnectionDialog {
 public:
  CommFormOpener(PhoneBook& phone_book, DialUp& dial_up, QWidget* parent,
                 MessageFunction tell = ShowMessage);

  bool Run() override;
  void Cancel() override;
  // DialUpStarted of the last Run(): false before any.
  bool DialUpStarted() const { return dial_up_started_; }

 private:
  PhoneBook& phone_book_;
  DialUp& dial_up_;
  QWidget* parent_;
  MessageFunction tell_;
  CommForm* open_ = nullptr;
  bool dial_up_started_ = false;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DIALOGS_COMM_FORM_H_

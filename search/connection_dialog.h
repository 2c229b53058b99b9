#ifndef ALBUMHOUND_SEARCH_CONNECTION_DIALOG_H_
#define ALBUMHOUND_SEARCH_CONNECTION_DIALOG_H_

namespace albumhound {

// The dial-up connection dialog as the search driver sees it.
class ConnectionDialog {
 public:
  virtual ~ConnectionDialog() = default;
  // Shows the dialog modally and returns once it is closed; the result is
  // DialUpStarted: whether the user started a dial-up connection from it.
  virtual bool Run() = 0;
  // Called off from outside (Stop, closing the window) while Run() shows
  // the dialog: it closes as if cancelled, and Run() returns false.
  // Does nothing when no dialog is shown.
  virtual void Cancel() {}
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_CONNECTION_DIALOG_H_

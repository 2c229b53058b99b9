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
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_CONNECTION_DIALOG_H_

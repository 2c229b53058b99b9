#ifndef ALBUMHOUND_APP_REUSED_DIALOG_H_
#define ALBUMHOUND_APP_REUSED_DIALOG_H_

class QFileDialog;
class QWidget;

namespace albumhound {

// What a dialog that is built once and shown again and again needs so that
// its showings leave nothing behind.

// Gives the dialog's views the header icons of its folder model as one
// icon each. The model makes a new image for its name column's header on
// every call, and each paint of the header would cache a new pixmap of it.
void KeepHeaderIconsSteady(QFileDialog* dialog);

// Drops what Qt still has the closed `dialog` watch for the focus window.
// Closing a dialog ends its native window, which takes the focus window
// away without undoing the focus watch its activation set up; each showing
// would add one more watch on the same window. Call once it is closed.
void DropFocusWatch(QWidget* dialog);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_REUSED_DIALOG_H_

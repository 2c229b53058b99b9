#ifndef ALBUMHOUND_APP_DIALOGS_PANEL_H_
#define ALBUMHOUND_APP_DIALOGS_PANEL_H_

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QRect>

class QLabel;

namespace albumhound {

// A panel with a thin border on a background of its own (the window's under
// a dark palette). Controls go into
// client(), whose origin is the inside of the border, so that their places
// are those of the panel's client area.
class Panel : public QFrame {
 public:
  Panel(const QColor& colour, QWidget* parent);
  QWidget* client() const { return client_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* client_;
};

// Grey of the button bands and of the panels holding the controls.
inline const QColor kBandColour(168, 168, 168);
inline const QColor kPanelColour(228, 228, 228);
// Height the controls take when no height is given.
inline constexpr int kDefaultControlHeight = 22;
inline constexpr int kButtonWidth = 64;

// The program's face, Tahoma, at `pixel_height`, for the main window and
// the three dialogs.
QFont DialogFont(int pixel_height);

// `widget`, named `name` so that it can be found among its parent's children.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Links `label` to `field` and names the field after it: its caption
// without a closing colon.
void LabelField(QLabel* label, QWidget* field);

// Gives `widget` its place in its parent.
void Place(QWidget* widget, int x, int y, int width, int height);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DIALOGS_PANEL_H_

#ifndef ALBUMHOUND_APP_PLACEHOLDER_WINDOW_H_
#define ALBUMHOUND_APP_PLACEHOLDER_WINDOW_H_

#include <QWidget>

namespace albumhound {

// Stands in for the main window until it exists: shows the program's caption.
class PlaceholderWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderWindow(QWidget* parent = nullptr);
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_PLACEHOLDER_WINDOW_H_

#ifndef ALBUMHOUND_APP_VIEW_FOCUSED_COLUMN_FILTER_H_
#define ALBUMHOUND_APP_VIEW_FOCUSED_COLUMN_FILTER_H_

#include <QObject>

class QAbstractItemView;
class QEvent;
class QWidget;

namespace albumhound {

class CellDelegate;

// Moves the delegate's focused column as the catalogue tree did: Left and
// Right move it one column (within the view's columns; the keys do nothing
// else), and a tap sets it to the column under the pointer once the tap's
// own selection change is done, so a tap on another row focuses the tapped
// cell even though a selection change resets the column to 0.
//
// Installs itself on the view and its viewport (the one the view has now);
// parented to the view.
class FocusedColumnFilter : public QObject {
  Q_OBJECT

 public:
  FocusedColumnFilter(QAbstractItemView* view, CellDelegate* delegate);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sets the focused column and repaints the view.
  void Focus(int column);

  QAbstractItemView* view_;
  // Kept, not asked for: the filter also sees the events of a view being
  // destroyed, when the view can no longer answer.
  QWidget* viewport_;
  CellDelegate* delegate_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_VIEW_FOCUSED_COLUMN_FILTER_H_

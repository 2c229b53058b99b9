/*
 * Watches key presses on the view and mouse releases on its viewport, and turns both into a column
 * for the delegate. Both paths end in Focus, which limits the column to those the model has and
 * repaints.
 */
#include "app/view/focused_column_filter.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/view/cell_delegate.h"

namespace albumhound {

FocusedColumnFilter::FocusedColumnFilter(QAbstractItemView* view,
                                         CellDelegate* delegate)
    : QObject(view),
      view_(view),
      viewport_(view->viewport()),
      delegate_(delegate) {
  view_->installEventFilter(this);
  viewport_->installEventFilter(this);
}

bool FocusedColumnFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = key->key() == Qt::Key_Left    ? -1
                     : key->key() == Qt::Key_Right ? 1
                                                   : 0;
    if (step != 0 && key->modifiers() == Qt::NoModifier) {
      Focus(delegate_->FocusedColumn() + step);
      // Consumes the key, so the view's own Left and Right handling, which collapses and expands,
      // does not run. With a modifier held the key goes on to the view.
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease &&
             watched == viewport_) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex tapped = view_->indexAt(mouse->position().toPoint());
    if (tapped.isValid()) Focus(tapped.column());
  }
  return QObject::eventFilter(watched, event);
}

void FocusedColumnFilter::Focus(int column) {
  const int columns =
      view_->model() ? view_->model()->columnCount(view_->rootIndex()) : 0;
  // Without columns the upper bound below would be -1, under the lower bound 0, which std::clamp
  // does not allow.
  if (columns <= 0) return;
  // Right on column 3 of 4 asks for 4 and stays at 3.
  delegate_->SetFocusedColumn(std::clamp(column, 0, columns - 1));
  view_->viewport()->update();
}

}  // namespace albumhound

/*
 * Lays out children by cutting strips off a shrinking rectangle. Entries keep the order they were
 * added in, and that order decides which child gets a full edge and which only what is left of it.
 * setGeometry does the placing, while sizeHint and minimumSize share TotalSize; both paths get a
 * strip's thickness from SizeAlong and skip empty items, so a hidden child takes no room. The
 * layout owns its items, but not through them the widgets.
 */
#include "app/dock_layout.h"

#include <QWidgetItem>
#include <algorithm>

namespace albumhound {

DockLayout::DockLayout(QWidget* parent, int border) : QLayout(parent) {
  setContentsMargins(border, border, border, border);
  setSpacing(0);
}

// takeAt(0) returns null once the list is empty, which ends the loop.
DockLayout::~DockLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void DockLayout::AddWidget(QWidget* widget, Side side, int size) {
  // Gives the widget the layout's parent, without which its geometry would refer to another
  // window.
  addChildWidget(widget);
  entries_.append({new QWidgetItem(widget), side, size});
  invalidate();
}

// Items that come through Qt's generic interface carry no side, so they become Client.
void DockLayout::addItem(QLayoutItem* item) {
  entries_.append({item, Side::kClient, kFitted});
}

QLayoutItem* DockLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

// Ownership of the item passes to the caller, and later items move down one index.
QLayoutItem* DockLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  return entries_.takeAt(index).item;
}

int DockLayout::SizeAlong(const Entry& entry) const {
  if (entry.size != kFitted) return entry.size;
  const QSize hint = entry.item->sizeHint();
  const bool vertical = entry.side == Side::kTop || entry.side == Side::kBottom;
  return vertical ? hint.height() : hint.width();
}

QSize DockLayout::TotalSize(bool minimum) const {
  // Walk the children backwards: each one wraps what was placed after it.
  int width = 0;
  int height = 0;
  for (const Entry& entry : entries_) {
    if (entry.side != Side::kClient || entry.item->isEmpty()) continue;
    // The Client child counts as nothing in the minimum, so the window may shrink until only the
    // strips remain.
    const QSize client = minimum ? QSize(0, 0) : entry.item->sizeHint();
    width = client.width();
    height = client.height();
  }
  for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
    if (it->side == Side::kClient || it->item->isEmpty()) continue;
    const int along = SizeAlong(*it);
    if (it->side == Side::kTop || it->side == Side::kBottom) {
      height += along;
    } else {
      width += along;
    }
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize DockLayout::sizeHint() const { return TotalSize(false); }

QSize DockLayout::minimumSize() const { return TotalSize(true); }

void DockLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QMargins m = contentsMargins();
  int left = rect.left() + m.left();
  int top = rect.top() + m.top();
  // QRect::right() is the last pixel inside, hence the 1: left 0 and width 240 give 239, and the
  // edge becomes 240.
  int right = rect.right() - m.right() + 1;  // one past the last pixel
  int bottom = rect.bottom() - m.bottom() + 1;
  for (const Entry& entry : entries_) {
    if (entry.side == Side::kClient || entry.item->isEmpty()) continue;
    const int along = SizeAlong(entry);
    // Strips may use up more than there is; the clamp keeps later children from getting a negative
    // size.
    const int width = std::max(0, right - left);
    const int height = std::max(0, bottom - top);
    switch (entry.side) {
      case Side::kTop:
        entry.item->setGeometry(QRect(left, top, width, along));
        top += along;
        break;
      case Side::kBottom:
        entry.item->setGeometry(QRect(left, bottom - along, width, along));
        bottom -= along;
        break;
      case Side::kLeft:
        entry.item->setGeometry(QRect(left, top, along, height));
        left += along;
        break;
      case Side::kRight:
        entry.item->setGeometry(QRect(right - along, top, along, height));
        right -= along;
        break;
      case Side::kClient:
        break;
    }
  }
  // In a height of 320 without border, a Top of 42 and a Bottom of 40 leave the client 238,
  // starting at 42.
  const QRect client(left, top, std::max(0, right - left),
                     std::max(0, bottom - top));
  for (const Entry& entry : entries_) {
    if (entry.side == Side::kClient && !entry.item->isEmpty()) {
      entry.item->setGeometry(client);
    }
  }
}

}  // namespace albumhound

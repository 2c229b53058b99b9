#include "app/view/cell_delegate.h"

#include <QFontMetrics>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "app/view/catalogue_model.h"
#include "app/view/tree_images.h"

namespace albumhound {

CellDelegate::CellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const QRect rect = option.rect;
  const int column = index.column();
  const bool row_selected = option.state & QStyle::State_Selected;
  const bool node_selected = index.data(kTreeSelectedRole).toBool();

  painter->save();
  painter->setClipRect(rect);
  painter->fillRect(rect, row_selected && column == focused_column_
                              ? kFocusedGround
                              : kGround);
  painter->setPen(QColor(0, 0, 0));
  painter->setFont(option.font);
  const QString text = index.data(Qt::DisplayRole).toString();
  constexpr int kSingleLine = Qt::TextSingleLine | Qt::AlignVCenter;
  if (column == 0) {
    const int image = index.data(kNodeLevelRole).toInt() +
                      (node_selected ? kSelectedImageOffset : 0);
    const QPixmap pixmap = TreeImage(image);
    if (!pixmap.isNull()) {
      // Drawn at its own size: the strip's pixels, not the screen's.
      const int top = rect.top() + (rect.height() - kTreeImageSize) / 2;
      painter->drawPixmap(
          QRect(rect.left() + kImageLeft, top, kTreeImageSize, kTreeImageSize),
          pixmap);
    }
    painter->drawText(rect.adjusted(kTextLeft, 0, 0, 0),
                      kSingleLine | Qt::AlignLeft, text);
  } else if (column <= 3) {
    painter->drawText(rect, kSingleLine | Qt::AlignHCenter, text);
  }
  painter->restore();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QFontMetrics metrics(option.font);
  const QString text = index.data(Qt::DisplayRole).toString();
  int width = metrics.horizontalAdvance(text);
  if (index.column() == 0) width += kTextLeft;
  return QSize(width, std::max(metrics.height(), kTreeImageSize) + 2);
}

}  // namespace albumhound

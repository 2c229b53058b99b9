/*
 * Paints catalogue cells and measures them for the view. paint takes the selected row and the
 * enabled and active states from the style option, the tree's own selected node and level from the
 * model's roles, and the focused column from the delegate. From these it picks ground and image,
 * then draws ground, image, text and focus frame in that order, so the frame ends up on top.
 */
#include "app/view/cell_delegate.h"

#include <QFontMetrics>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>

#include "app/palette/design_colour.h"
#include "app/view/catalogue_model.h"
#include "app/view/tree_images.h"

namespace albumhound {
namespace {

// `from` moved `share` of the way towards `to`.
QColor Blend(const QColor& from, const QColor& to, double share) {
  // The half added towards `to` turns the cast's truncation into rounding to nearest in both
  // directions. With share 0.3, 53 to 255 moves by 60.6 + 0.5, cut to 61, giving 114; 255 to 53
  // moves by -61 to 194. Equal channels give -0.5, cut to 0, and stay put.
  auto channel = [share](int a, int b) {
    return a + static_cast<int>((b - a) * share + (b > a ? 0.5 : -0.5));
  };
  return QColor(channel(from.red(), to.red()),
                channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

}  // namespace

CellDelegate::CellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const QRect rect = option.rect;
  const int column = index.column();
  const bool row_selected = option.state & QStyle::State_Selected;
  // Comes from the tree, while row_selected comes from the view; the two can differ while the
  // model changes.
  const bool node_selected = index.data(kTreeSelectedRole).toBool();
  const bool focused_cell = row_selected && column == focused_column_;
  const QPalette::ColorGroup group =
      !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
      : option.state & QStyle::State_Active   ? QPalette::Active
                                              : QPalette::Inactive;
  const QColor ink = option.palette.color(group, QPalette::Text);
  QColor ground;
  if (IsLightPalette(option.palette)) {
    ground = focused_cell ? kFocusedGround : kGround;
  } else {
    // A shade the text still reads on, as the grey is in the light look.
    const QColor base = option.palette.color(group, QPalette::Base);
    ground = focused_cell ? Blend(base, ink, 0.3) : base;
  }

  // The view paints its cells with one painter, so the clip, pen and font set here must be undone
  // by the restore at the end.
  painter->save();
  painter->setClipRect(rect);
  painter->fillRect(rect, ground);
  painter->setPen(ink);
  painter->setFont(option.font);
  const QString text = index.data(Qt::DisplayRole).toString();
  constexpr int kSingleLine = Qt::TextSingleLine | Qt::AlignVCenter;
  if (column == 0) {
    // A node of level 1 uses image 1, or 1 + 3 = 4 when the tree has it selected.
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
  // On the cell's edge, clear of image and text; the corners keep the
  // cell's ground.
  if (focused_cell && option.widget != nullptr && option.widget->hasFocus()) {
    // QRect's right() and bottom() are the last pixels inside the rectangle, so all four lines
    // fall within the clip. Each line stops one pixel short at both ends, which leaves the corners
    // unpainted.
    const QRect r = rect;
    painter->drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
    painter->drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    painter->drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
  }
  painter->restore();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QFontMetrics metrics(option.font);
  const QString text = index.data(Qt::DisplayRole).toString();
  int width = metrics.horizontalAdvance(text);
  if (index.column() == 0) width += kTextLeft;
  // The row must hold the taller of text and image, plus 2 pixels: a font 8 high gives 10 + 2 =
  // 12, one 15 high gives 17.
  return QSize(width, std::max(metrics.height(), kTreeImageSize) + 2);
}

}  // namespace albumhound

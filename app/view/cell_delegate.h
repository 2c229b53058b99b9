#ifndef ALBUMHOUND_APP_VIEW_CELL_DELEGATE_H_
#define ALBUMHOUND_APP_VIEW_CELL_DELEGATE_H_

#include <QColor>
#include <QStyledItemDelegate>

namespace albumhound {

// Draws every cell of the catalogue view itself, over a CatalogueModel:
// a white ground, or grey (152, 152, 152) for the focused column of a row
// drawn as selected; text in the palette's text colour (black in a light
// one) and the view's font, clipped by the cell. Under a dark palette the
// ground is the palette's base, the focused cell's a shade towards the
// text. While the view has the focus, its focused cell is framed in the
// text colour on its edge, its corners left out.
// Column 0 shows the node's tree image at 2 pixels from the left, vertically
// centred (the grey-ground variant for the tree's selected node), and the
// text 12 pixels from the left edge; columns 1 to 3 centre their text.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr QColor kFocusedGround{152, 152, 152};
  static constexpr QColor kGround{255, 255, 255};
  static constexpr int kImageLeft = 2;
  static constexpr int kTextLeft = 12;

  explicit CellDelegate(QObject* parent = nullptr);

  // The column whose cell of the selected row is grey. Stored as given.
  void SetFocusedColumn(int column) { focused_column_ = column; }
  int FocusedColumn() const { return focused_column_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

 private:
  int focused_column_ = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_VIEW_CELL_DELEGATE_H_

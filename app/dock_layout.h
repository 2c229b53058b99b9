#ifndef ALBUMHOUND_APP_DOCK_LAYOUT_H_
#define ALBUMHOUND_APP_DOCK_LAYOUT_H_

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace albumhound {

// Places children the way the handheld's form library did: a Top or Bottom
// child takes its height and the full width left, a Left or Right child its
// width and the full height left, each side stacked in the order the
// children were added; the one Client child fills what remains once every
// other child is placed. The border is the gap between the parent's edges
// and its children. Sizes are in device-independent pixels.
class DockLayout : public QLayout {
 public:
  enum class Side { kTop, kBottom, kLeft, kRight, kClient };
  // A size of kFitted takes the child's own size hint along that side.
  static constexpr int kFitted = -1;

  explicit DockLayout(QWidget* parent, int border = 0);
  ~DockLayout() override;

  // Adds `widget` at `side`: `size` is its height for Top and Bottom, its
  // width for Left and Right, unused for Client.
  void AddWidget(QWidget* widget, Side side, int size = kFitted);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(entries_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override {
    return Qt::Horizontal | Qt::Vertical;
  }

 private:
  struct Entry {
    QLayoutItem* item;
    Side side;
    int size;
  };
  int SizeAlong(const Entry& entry) const;
  QSize TotalSize(bool minimum) const;

  QList<Entry> entries_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DOCK_LAYOUT_H_

#include "app/reused_dialog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QMetaMethod>
#include <QPixmap>
#include <QWindow>
#include <map>
#include <utility>

namespace albumhound {
namespace {

// The source model as it is, but for a header image, which is answered
// with one icon made from the first image given for that header.
class SteadyHeaderIcons : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override {
    const QVariant value =
        QIdentityProxyModel::headerData(section, orientation, role);
    const int type = value.typeId();
    if (role != Qt::DecorationRole ||
        (type != QMetaType::QImage && type != QMetaType::QPixmap)) {
      return value;
    }
    QIcon& icon = icons_[{orientation, section}];
    if (icon.isNull()) icon = QIcon(qvariant_cast<QPixmap>(value));
    return icon;
  }

 private:
  mutable std::map<std::pair<Qt::Orientation, int>, QIcon> icons_;
};

}  // namespace

void KeepHeaderIconsSteady(QFileDialog* dialog) {
  dialog->setProxyModel(new SteadyHeaderIcons(dialog));
}

void DropFocusWatch(QWidget* dialog) {
  QWindow* window = dialog->windowHandle();
  if (window == nullptr || window == QGuiApplication::focusWindow()) return;
  // The application is the one receiver Qt connects there.
  QObject::disconnect(window,
                      QMetaMethod::fromSignal(&QWindow::focusObjectChanged),
                      qApp, QMetaMethod());
}

}  // namespace albumhound

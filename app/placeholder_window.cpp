#include "app/placeholder_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace albumhound {

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Albumhound v.0.87"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      QStringLiteral("Albumhound v.0.87\n\nThe catalogue window is not "
                     "built yet.\nUse albumhound-cli for catalogue files."),
      this);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  resize(240, 320);
}

}  // namespace albumhound

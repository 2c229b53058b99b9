/*
 * Builds a small window with one centred label, the caption above two lines of advice; label and
 * layout are children of the window and are deleted with it.
 */
#include "app/placeholder_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/version.h"

namespace albumhound {

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromLatin1(kProgramCaption));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      QString::fromLatin1(kProgramCaption) +
          QStringLiteral("\n\nThe catalogue window is not built yet.\n"
                         "Use albumhound-cli for catalogue files."),
      this);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  resize(240, 320);
}

}  // namespace albumhound

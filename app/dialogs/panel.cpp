#include "app/dialogs/panel.h"

#include <QFontInfo>
#include <QPalette>

namespace albumhound {

Panel::Panel(const QColor& colour, QWidget* parent)
    : QFrame(parent), client_(new QWidget(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour);
  setPalette(palette);
  setAutoFillBackground(true);
  client_->setGeometry(contentsRect());
}

void Panel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  client_->setGeometry(contentsRect());
}

QFont DialogFont(int pixel_height) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixel_height);
  // The controls are sized for Tahoma, a narrow face; the usual stand-ins
  // are wider and would cut the captions short.
  if (QFontInfo(font).family() != font.family()) {
    font.setStretch(QFont::Condensed);
  }
  return font;
}

void Place(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
}

}  // namespace albumhound

/*
 * Provides the bordered panel, the caption font and the small placement helpers for dialogs whose
 * controls sit at fixed pixel positions.
 */
#include "app/dialogs/panel.h"

#include <QFontInfo>
#include <QLabel>
#include <QPalette>

#include "app/palette/design_colour.h"

namespace albumhound {

Panel::Panel(const QColor& colour, QWidget* parent)
    : QFrame(parent), client_(new QWidget(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  SetDesignColour(this, QPalette::Window, {colour, QPalette::Window});
  setAutoFillBackground(true);
  // The one-pixel frame is left out: a 100 by 50 panel gives its client 98 by 48 at (1, 1).
  client_->setGeometry(contentsRect());
}

void Panel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // No layout manages the client, so each resize must refit it here.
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

void LabelField(QLabel* label, QWidget* field) {
  label->setBuddy(field);
  // Trimmed before and after the colons go: " Name :: " becomes "Name".
  QString name = label->text().trimmed();
  while (name.endsWith(u':')) name.chop(1);
  field->setAccessibleName(name.trimmed());
}

void Place(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
}

}  // namespace albumhound

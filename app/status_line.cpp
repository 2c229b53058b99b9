/*
 * Draws a label's text cut to the width at hand and keeps the tool tip in step with it. SetText, a
 * resize and a font change each lead to UpdateToolTip, since each can alter what fits. Painting
 * cuts the text afresh and leaves text() whole.
 */
#include "app/status_line.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace albumhound {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
}

void StatusLine::SetText(const QString& text) {
  setText(text);
  UpdateToolTip();
}

QString StatusLine::ShownText() const {
  // Text that fits comes back unchanged; UpdateToolTip compares on that to tell whether anything
  // was cut.
  return fontMetrics().elidedText(text(), Qt::ElideRight,
                                  contentsRect().width());
}

void StatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(),
                        QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), ShownText(), foregroundRole());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

void StatusLine::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateToolTip();
}

void StatusLine::UpdateToolTip() {
  // Without a tip of its own the strip's shows.
  setToolTip(ShownText() == text() ? QString() : text());
}

}  // namespace albumhound

#ifndef ALBUMHOUND_TESTS_SUPPORT_CAPTION_ROOM_H_
#define ALBUMHOUND_TESTS_SUPPORT_CAPTION_ROOM_H_

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace albumhound::testing {

// How wide a control's caption is drawn in its font, and how wide the place
// is that the control's style draws it into, in pixels.
struct CaptionRoom {
  int text = 0;
  int room = 0;
};

inline CaptionRoom RoomOf(const QWidget* widget) {
  CaptionRoom fit;
  const QFontMetrics metrics(widget->font());
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    fit.text = metrics.horizontalAdvance(button->text());
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = button->text();
    const QStyle::SubElement contents =
        qobject_cast<const QRadioButton*>(widget)
            ? QStyle::SE_RadioButtonContents
        : qobject_cast<const QCheckBox*>(widget)
            ? QStyle::SE_CheckBoxContents
            : QStyle::SE_PushButtonContents;
    fit.room =
        widget->style()->subElementRect(contents, &option, widget).width();
  } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    fit.text = metrics.horizontalAdvance(label->text());
    fit.room = label->contentsRect().width() - 2 * label->margin();
  }
  return fit;
}

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_CAPTION_ROOM_H_

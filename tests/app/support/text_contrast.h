/*
 * Measures how well text stands out in a picture of a window. TextAreas walks the window's widgets
 * and gives rectangles where text is drawn; Measure takes such a rectangle with an image of the
 * same window and finds the ground and text colours from the pixels, using ContrastRatio to choose
 * between candidates. DarkPalette supplies a set of colours to draw with. Image and rectangle must
 * share one origin, the window's top left corner. No state is kept between calls.
 */
#ifndef ALBUMHOUND_TESTS_APP_SUPPORT_TEXT_CONTRAST_H_
#define ALBUMHOUND_TESTS_APP_SUPPORT_TEXT_CONTRAST_H_

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QWidget>
#include <cmath>
#include <map>
#include <vector>

namespace albumhound::testing {

// WCAG 2's relative luminance of a colour.
inline double RelativeLuminance(const QColor& colour) {
  // Undoes the gamma curve of a channel given as 0 to 1. Grey 53 is 0.208 and becomes about 0.036.
  auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92
                              : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so black gives 0 and white gives 1.
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

// WCAG 2's contrast ratio, from 1 (none) to 21 (black on white).
inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  // Taking the larger value on top makes the order of the arguments irrelevant. The 0.05 keeps the
  // divisor above zero: white on black is 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A Fusion-like dark palette: light text on dark grounds in every group.
inline QPalette DarkPalette() {
  const QColor window(53, 53, 53);
  const QColor base(30, 30, 30);
  const QColor text(235, 235, 235);
  QPalette palette;
  // The groups are set one by one because a colour belongs to one group and role. Roles not named
  // here keep the default palette's colours.
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Disabled text is dimmer: 150 on the window's 53 has a ratio of about 4.1, against about 10.3
    // for 235.
    const QColor ink =
        group == QPalette::Disabled ? QColor(150, 150, 150) : text;
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, ink);
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::AlternateBase, QColor(45, 45, 45));
    palette.setColor(group, QPalette::Text, ink);
    palette.setColor(group, QPalette::Button, window);
    palette.setColor(group, QPalette::ButtonText, ink);
    palette.setColor(group, QPalette::Highlight, QColor(38, 79, 120));
    palette.setColor(group, QPalette::HighlightedText, text);
    palette.setColor(group, QPalette::ToolTipBase, window);
    palette.setColor(group, QPalette::ToolTipText, text);
    palette.setColor(group, QPalette::PlaceholderText, QColor(160, 160, 160));
  }
  return palette;
}

// A place of a widget where it draws text, in its window's coordinates.
struct TextArea {
  // Not owned, so a list of areas must not outlive the widgets it was made from.
  const QWidget* control;
  // The control's object name, a colon and the text, or the section number for a header.
  QString what;
  QRect rect;
};

// The text and ground of an area as drawn: the ground is the colour most of
// its pixels have, the text the pixel that stands out most from it (where
// antialiasing leaves some pixel fully inked). `ink` counts the pixels that
// differ from the ground at all.
struct TextOnGround {
  // Both colours stay invalid when the measured area holds no pixels.
  QColor text;
  QColor ground;
  int ink = 0;
};

// Counts the colours in the area and judges by the counts. The area has to lie inside the image,
// as nothing is clipped here.
inline TextOnGround Measure(const QImage& image, const QRect& area) {
  const qreal scale = image.devicePixelRatio();
  // Turns window coordinates into image pixels. QRect's right and bottom are inclusive, hence the
  // + 1 before scaling and the - 1 after: at scale 2, columns 10 to 14 become pixels 20 to 29.
  const QRect pixels(QPoint(int(area.left() * scale), int(area.top() * scale)),
                     QPoint(int((area.right() + 1) * scale) - 1,
                            int((area.bottom() + 1) * scale) - 1));
  std::map<QRgb, int> counts;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
      // Forcing the alpha bits on makes pixels of equal colour count together whatever their
      // alpha.
      ++counts[image.pixel(x, y) | 0xff000000u];
    }
  }
  TextOnGround measured;
  if (counts.empty()) return measured;
  QRgb ground = counts.begin()->first;
  for (const auto& [colour, count] : counts) {
    // On a tie the colour that comes first in the map stays. The entry for ground exists already,
    // so the lookup adds nothing during the loop.
    if (count > counts[ground]) ground = colour;
  }
  measured.ground = QColor(ground);
  // Text begins as the ground with a ratio of 1, so an area of one colour reports equal colours
  // and no ink.
  measured.text = measured.ground;
  double best = 1;
  for (const auto& [colour, count] : counts) {
    if (colour == ground) continue;
    // Half-covered edge pixels count as ink too, although the text colour is taken from the
    // strongest pixel alone.
    measured.ink += count;
    const double ratio = ContrastRatio(QColor(colour), measured.ground);
    if (ratio > best) {
      best = ratio;
      measured.text = QColor(colour);
    }
  }
  return measured;
}

// Every place below `top` (in its window) where an enabled, visible control
// shows text: labels, button captions, edit and list texts, combo box
// fields, header sections and the tree's cells. Frames are left out.
inline std::vector<TextArea> TextAreas(QWidget* top) {
  std::vector<TextArea> areas;
  // Finds descendants at any depth, including the inner widgets of compound controls, but not the
  // window itself.
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // `in` is `w` or its viewport.
    auto add = [&](QWidget* in, const QString& what, const QRect& local) {
      // Less than 4 pixels either way is too little to measure, and this also drops the empty
      // rectangles of hidden items.
      if (local.width() < 4 || local.height() < 4) return;
      areas.push_back({w, w->objectName() + QStringLiteral(": ") + what,
                       QRect(in->mapTo(top, local.topLeft()), local.size())});
    };
    // Child dialogs and popups are windows of their own and are left out. isVisibleTo also holds
    // for children of a window that has not been shown yet.
    if (w->window() != top || !w->isVisibleTo(top) || !w->isEnabled()) {
      continue;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty()) add(w, label->text(), w->contentsRect());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->text().isEmpty()) continue;
      QStyleOptionButton option;
      // Gives the style the button's rectangle, state and font, from which it works out the
      // caption's place below.
      option.initFrom(w);
      option.text = button->text();
      if (qobject_cast<QPushButton*>(w)) {
        add(w, button->text(), w->rect().adjusted(4, 4, -4, -4));
        continue;
      }
      // A button that is neither a push button nor a radio button is measured as a check box. The
      // contents rectangle leaves the indicator out.
      const QStyle::SubElement contents = qobject_cast<QRadioButton*>(w)
                                              ? QStyle::SE_RadioButtonContents
                                              : QStyle::SE_CheckBoxContents;
      add(w, button->text(), w->style()->subElementRect(contents, &option, w));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (!edit->text().isEmpty()) {
        const int frame = edit->hasFrame() ? 3 : 1;
        add(w, edit->text(), w->rect().adjusted(frame, frame, -frame, -frame));
      }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      if (!plain->toPlainText().isEmpty()) {
        // The viewport excludes the frame and the scroll bars.
        QWidget* port = plain->viewport();
        add(port, plain->toPlainText(), port->rect().adjusted(2, 2, -2, -2));
      }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // An editable combo box shows its text in a line edit, which is a child widget and is
      // visited by itself.
      if (combo->isEditable() || combo->currentText().isEmpty()) continue;
      QStyleOptionComboBox option;
      option.initFrom(w);
      option.editable = false;
      option.currentText = combo->currentText();
      add(w, combo->currentText(),
          w->style()
              ->subControlRect(QStyle::CC_ComboBox, &option,
                               QStyle::SC_ComboBoxEditField, w)
              .adjusted(1, 1, -1, -1));
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      for (int row = 0; row < list->count(); ++row) {
        add(list->viewport(), list->item(row)->text(),
            list->visualItemRect(list->item(row)));
      }
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      for (int i = 0; i < header->count(); ++i) {
        const int width = header->sectionSize(i);
        // Hidden sections have size 0 and end here as well.
        if (width < 12) continue;
        // Leaves 2 pixels free on the left and 3 on the right, where the dividing line is: a
        // section at 100 with width 60 gives 102 to 156.
        add(w, QStringLiteral("section %1").arg(i),
            QRect(header->sectionViewportPosition(i) + 2, 1, width - 5,
                  header->height() - 2));
      }
    } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
      QAbstractItemModel* model = tree->model();
      // Parents whose rows are still to be visited. The invalid index stands for the root.
      std::vector<QModelIndex> pending = {QModelIndex()};
      while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
          // Just expanded rows are followed, since the children of a closed row are not drawn. The
          // areas therefore come level by level, not in screen order.
          if (tree->isExpanded(model->index(row, 0, parent))) {
            pending.push_back(model->index(row, 0, parent));
          }
          for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data().toString();
            if (text.isEmpty()) continue;
            QRect cell = tree->visualRect(index);
            // Column 0 draws its tree image left of the text.
            if (column == 0) cell.setLeft(cell.left() + 12);
            add(tree->viewport(), text, cell);
          }
        }
      }
    }
  }
  return areas;
}

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_APP_SUPPORT_TEXT_CONTRAST_H_

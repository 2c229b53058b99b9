#ifndef ALBUMHOUND_APP_PALETTE_DESIGN_COLOUR_H_
#define ALBUMHOUND_APP_PALETTE_DESIGN_COLOUR_H_

#include <QColor>
#include <QPalette>
#include <functional>

class QWidget;

namespace albumhound {

// One of the program's fixed colours. They are light ones, made for dark
// text, so they are kept only while the palette is light; under a dark
// palette `role` stands in, the ground the palette pairs with the text role
// drawn on it. Without a `light` colour `role` is used under any palette.
struct DesignColour {
  QColor light;
  QPalette::ColorRole role;
};

// Whether `palette` draws dark text on a light window.
bool IsLightPalette(const QPalette& palette);

// `colour` under `palette`, in `group`.
QColor ResolveColour(const DesignColour& colour, const QPalette& palette,
                     QPalette::ColorGroup group);

// Gives `widget`'s `role` the colour, now and again whenever the
// application's palette changes; its other roles keep following its parent.
// Each role of a widget set so keeps its own colour.
void SetDesignColour(QWidget* widget, QPalette::ColorRole role,
                     const DesignColour& colour);

// Calls `apply` now and whenever the application's palette changes, for as
// long as `widget` lives.
void FollowApplicationPalette(QWidget* widget, std::function<void()> apply);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_PALETTE_DESIGN_COLOUR_H_

#ifndef ALBUMHOUND_APP_VIEW_VIEW_SETUP_H_
#define ALBUMHOUND_APP_VIEW_VIEW_SETUP_H_

class QTreeView;

namespace albumhound {

class CellDelegate;

// Sets a QTreeView up as the catalogue tree: `delegate` draws every cell,
// one row is selected at a time, indent 5 per level, rows of one height
// (which keeps large catalogues fast), and the indentation left of a
// selected row stays in the view's ground, whatever the palette, since the
// delegate, not the style, shows the selection.
void SetUpCatalogueView(QTreeView* view, CellDelegate* delegate);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_VIEW_VIEW_SETUP_H_

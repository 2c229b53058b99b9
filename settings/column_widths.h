#ifndef ALBUMHOUND_SETTINGS_COLUMN_WIDTHS_H_
#define ALBUMHOUND_SETTINGS_COLUMN_WIDTHS_H_

namespace albumhound {

// The widths in pixels of the catalogue's header columns, as the settings
// file sees them. The main window implements it over its column header.
class ColumnWidths {
 public:
  virtual ~ColumnWidths() = default;
  virtual int Width(int column) const = 0;
  virtual void SetWidth(int column, int width) = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SETTINGS_COLUMN_WIDTHS_H_

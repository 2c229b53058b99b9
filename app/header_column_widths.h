#ifndef ALBUMHOUND_APP_HEADER_COLUMN_WIDTHS_H_
#define ALBUMHOUND_APP_HEADER_COLUMN_WIDTHS_H_

#include <QHeaderView>

#include "settings/column_widths.h"

namespace albumhound {

// The settings file's view of ColumnHeader: the widths of its sections.
class HeaderColumnWidths : public ColumnWidths {
 public:
  explicit HeaderColumnWidths(QHeaderView* header) : header_(header) {}

  int Width(int column) const override { return header_->sectionSize(column); }
  // A width below 0 cannot be shown and leaves the section as it was.
  void SetWidth(int column, int width) override {
    header_->resizeSection(column, width);
  }

 private:
  QHeaderView* header_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_HEADER_COLUMN_WIDTHS_H_

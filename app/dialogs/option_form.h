#ifndef ALBUMHOUND_APP_DIALOGS_OPTION_FORM_H_
#define ALBUMHOUND_APP_DIALOGS_OPTION_FORM_H_

#include <QDialog>
#include <QStringList>
#include <functional>

#include "settings/settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace albumhound {

// Gives the catalogue tree the font fields of the settings it is handed
// (the main window's ApplyTreeFont).
using ApplyTreeFontFunction = std::function<void(const Settings&)>;

// The options dialog: every field of the settings, filled from them when it
// is built. "Ok" copies every control back as it stands, checking and
// limiting nothing (disabled fields included), then calls `apply_tree_font`
// with the new settings and closes. "Cancel" or closing the window changes
// nothing. Build one per opening, so that it shows the current settings.
class OptionForm : public QDialog {
  Q_OBJECT

 public:
  OptionForm(Settings& settings, ApplyTreeFontFunction apply_tree_font,
             QWidget* parent = nullptr);

 private:
  void Fill();
  void ApplyConnectionRule();
  void ApplyLimitRule();
  void TakeOver();

  Settings& settings_;
  ApplyTreeFontFunction apply_tree_font_;

  QCheckBox* filtration_;
  QCheckBox* no_more_;
  QCheckBox* default_connection_;
  QLineEdit* album_limit_;
  QComboBox* font_face_;
  QLineEdit* font_height_;
  QCheckBox* bold_;
  QLineEdit* proxy_;
  QLineEdit* port_;
  QLineEdit* user_;
  QLineEdit* password_;
  QPlainTextEdit* exceptions_;
  QComboBox* source_;
  QLineEdit* contact_;
};

// Opens a fresh options dialog over `parent` and waits until it is closed.
// True when it was closed with "Ok" (`settings` changed, the font applied).
bool ShowOptionForm(Settings& settings,
                    const ApplyTreeFontFunction& apply_tree_font,
                    QWidget* parent);

// The faces the font picker offers: `families` with each name once, sorted
// without regard to case (names that differ in case only keep a fixed order).
QStringList PickerFamilies(QStringList families);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DIALOGS_OPTION_FORM_H_

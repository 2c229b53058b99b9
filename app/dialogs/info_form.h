#ifndef ALBUMHOUND_APP_DIALOGS_INFO_FORM_H_
#define ALBUMHOUND_APP_DIALOGS_INFO_FORM_H_

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <optional>

namespace albumhound {

// The program's logo among its resources.
inline constexpr char16_t kLogoResource[] = u":/MY_LOGO.png";

// The three lines of the about box's title, the last one with its blank.
QStringList AboutTitleLines();
// The about box's paragraph naming the search site `host` twice, in the
// window's language (the Russian one is the program's own).
QString AboutDescription(const QString& host);

// The line below the description naming the search sources and the licence
// of MusicBrainz data.
QString AboutSources();

// The about dialog: logo, title and description, "Ok". The logo is read from
// `logo_path` when the dialog is built and let go when it closes, however it
// closes; a logo that cannot be read leaves its box plain. Build one per
// opening.
class InfoForm : public QDialog {
  Q_OBJECT

 public:
  explicit InfoForm(
      QWidget* parent = nullptr,
      const QString& logo_path = QString::fromUtf16(kLogoResource));
  ~InfoForm() override;

  bool HasLogo() const { return logo_.has_value(); }

  void done(int result) override;

 private:
  std::optional<QPixmap> logo_;
};

// Opens a fresh about dialog over `parent` and waits until it is closed.
void ShowInfoForm(QWidget* parent);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_DIALOGS_INFO_FORM_H_

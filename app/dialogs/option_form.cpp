/*
 * Builds the options dialog, fills its controls from a Settings object held by reference and
 * writes them back only on "Ok". The constructor creates the controls, then fills them, then
 * connects the signals, and that order matters to the fill step. Text passes through ToWide on its
 * way into the controls and through ToAnsi on its way back. As nothing is written before "Ok",
 * "Cancel" has nothing to undo.
 */
#include "app/dialogs/option_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/panel.h"
#include "common/code_page.h"
#include "common/text.h"

namespace albumhound {
namespace {

constexpr int kFormWidth = 240;
// Room below the proxy group for the source row.
constexpr int kFormHeight = 296;
// The main panel takes the rest of the form, 296 - 27 = 269.
constexpr int kBandHeight = 27;

QLabel* AddLabel(const QString& text, QWidget* parent, int x, int y, int width,
                 int height) {
  auto* label = new QLabel(text, parent);
  Place(label, x, y, width, height);
  return label;
}

QCheckBox* AddCheckBox(const QString& text, const char* name, QWidget* parent,
                       int x, int y, int width) {
  auto* box = Named(new QCheckBox(text, parent), name);
  Place(box, x, y, width, kDefaultControlHeight);
  return box;
}

QLineEdit* AddEdit(const char* name, QWidget* parent, int x, int y, int width,
                   int height) {
  auto* edit = Named(new QLineEdit(parent), name);
  Place(edit, x, y, width, height);
  return edit;
}

}  // namespace

QStringList PickerFamilies(QStringList families) {
  std::sort(families.begin(), families.end(),
            [](const QString& a, const QString& b) {
              const int folded = a.compare(b, Qt::CaseInsensitive);
              // Names that differ only in case are ordered by exact comparison, which puts
              // identical names next to each other.
              return folded != 0 ? folded < 0 : a < b;
            });
  // std::unique drops only neighbouring duplicates, so it relies on the sort above: "b", "Arial",
  // "arial", "Arial" sorts to "Arial", "Arial", "arial", "b" and ends as "Arial", "arial", "b".
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

// `settings` is kept by reference and written when "Ok" is pressed, so it must outlive the form;
// the font callback is the form's own copy.
OptionForm::OptionForm(Settings& settings,
                       ApplyTreeFontFunction apply_tree_font, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      apply_tree_font_(std::move(apply_tree_font)) {
  setObjectName(QStringLiteral("OptionForm"));
  setWindowTitle(tr("Options"));
  setFont(DialogFont(12));
  resize(kFormWidth, kFormHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* main = Named(new Panel(kPanelColour, this), "MainPanel");
  auto* band = Named(new Panel(kBandColour, this), "ButtonBand");
  band->setFixedHeight(kBandHeight);
  layout->addWidget(main, 1);
  layout->addWidget(band);

  auto* cancel = Named(new QPushButton(tr("Cancel"), band->client()), "Cancel");
  Place(cancel, 16, 2, kButtonWidth, 20);
  auto* ok = Named(new QPushButton(tr("Ok"), band->client()), "Ok");
  Place(ok, 155, 2, kButtonWidth, 20);
  ok->setDefault(true);

  QWidget* area = main->client();
  QLabel* albums = AddLabel(tr("Albums"), area, 179, 37, 40, 14);
  filtration_ = AddCheckBox(tr("Filtration"), "Filtration", area, 11, 32, 64);
  // Up to the album limit rather than 57 wide: in a stand-in face, Tahoma
  // missing, the caption needs more.
  no_more_ = AddCheckBox(tr("No more"), "NoMore", area, 75, 32, 139 - 75);
  default_connection_ = AddCheckBox(tr("Default Connection Setting"),
                                    "DefaultConnection", area, 11, 51, 152);
  album_limit_ = AddEdit("AlbumLimit", area, 139, 34, 32, 18);
  // Keeps anything but digits from being typed; the * also lets the field be emptied. The field is
  // the validator's parent because setValidator takes no ownership.
  album_limit_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]*")), album_limit_));
  LabelField(albums, album_limit_);

  auto* group = Named(new QGroupBox(area), "ProxyGroup");
  // The proxy controls are children of this group, so their positions count from its corner: a
  // field at 80, 12 sits at 91, 84 on the panel.
  Place(group, 11, 72, 208, 160);

  font_face_ = Named(new QComboBox(area), "FontFace");
  Place(font_face_, 11, 3, 131, kDefaultControlHeight);
  font_face_->setEditable(false);
  font_face_->setAccessibleName(tr("Font"));
  font_height_ = AddEdit("FontHeight", area, 147, 3, 24, kDefaultControlHeight);
  font_height_->setAccessibleName(tr("Font height"));
  bold_ = AddCheckBox(tr("Bold"), "Bold", area, 179, 3, 48);

  QLabel* proxy_label = AddLabel(tr("Proxi:"), group, 6, 12, 74, 15);
  proxy_ = AddEdit("Proxi", group, 80, 12, 120, 16);
  LabelField(proxy_label, proxy_);
  QLabel* port_label = AddLabel(tr("Port:"), group, 6, 31, 74, 16);
  port_ = AddEdit("Port", group, 80, 31, 120, 17);
  LabelField(port_label, port_);
  QLabel* user_label = AddLabel(tr("Username:"), group, 6, 50, 74, 15);
  user_ = AddEdit("Username", group, 80, 50, 120, 17);
  LabelField(user_label, user_);
  QLabel* password_label = AddLabel(tr("Password:"), group, 6, 68, 74, 15);
  password_ = AddEdit("Password", group, 80, 68, 120, 17);
  LabelField(password_label, password_);
  // Masks the display only; text() still returns what was typed, which TakeOver needs.
  password_->setEchoMode(QLineEdit::Password);
  QLabel* exceptions_label =
      AddLabel(tr("Exceptions (Separated by\";\"):"), group, 6, 86, 186, 14);
  exceptions_ = Named(new QPlainTextEdit(group), "Exceptions");
  LabelField(exceptions_label, exceptions_);
  Place(exceptions_, 6, 103, 194, 49);
  exceptions_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  exceptions_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  exceptions_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves on to the next control instead of putting a tab character into the exceptions.
  exceptions_->setTabChangesFocus(true);

  // One row below the group holds the source and, beside it, the contact
  // the source asks for: the form keeps its size. Their hints name them.
  source_ = Named(new QComboBox(area), "Source");
  // The group ends at 72 + 160 = 232, so this row starts 4 below it. The list covers 11 to 123 and
  // the contact field 127 to 219, which lines up with the group's right edge at 11 + 208 = 219.
  Place(source_, 11, 236, 112, kDefaultControlHeight);
  source_->setEditable(false);
  source_->setToolTip(tr("Where searches go"));
  // No visible label goes with this list or the contact field, so their hint texts double as the
  // names given to screen readers.
  source_->setAccessibleName(source_->toolTip());
  // Item index == the value of Settings::Source.
  source_->addItem(tr("freedb web search"));        // kCdDatabase
  source_->addItem(QStringLiteral("MusicBrainz"));  // kMusicBrainz
  source_->addItem(QStringLiteral("gnudb"));        // kGnudb
  contact_ = AddEdit("Contact", area, 127, 236, 92, kDefaultControlHeight);
  contact_->setPlaceholderText(tr("Your e-mail"));
  contact_->setAccessibleName(contact_->placeholderText());
  contact_->setToolTip(
      tr("Your e-mail address, sent with each MusicBrainz and "
         "gnudb request as the services ask"));

  // Needs every control to exist already, since it also sets their enabled state.
  Fill();

  connect(default_connection_, &QCheckBox::toggled, this,
          &OptionForm::ApplyConnectionRule);
  connect(no_more_, &QCheckBox::toggled, this, &OptionForm::ApplyLimitRule);
  connect(ok, &QPushButton::clicked, this, &OptionForm::TakeOver);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OptionForm::Fill() {
  filtration_->setChecked(settings_.Filter);
  no_more_->setChecked(settings_.MaxAlbumCheck);
  default_connection_->setChecked(settings_.DefaultConnect);
  bold_->setChecked(settings_.Bold);
  album_limit_->setText(QString::number(settings_.MaxAlbum));
  font_height_->setText(QString::number(settings_.FontSize));
  proxy_->setText(ToWide(settings_.Proxi));
  port_->setText(ToWide(settings_.Port));
  user_->setText(ToWide(settings_.User));
  password_->setText(ToWide(settings_.Pass));
  exceptions_->setPlainText(ToWide(settings_.Bypass));
  contact_->setText(ToWide(settings_.Contact));

  // Searches take any other value for the CD database, so it shows as that.
  source_->setCurrentIndex(static_cast<int>(
      SearchSourceFromValue(static_cast<int>(settings_.Source))));

  font_face_->addItems(PickerFamilies(QFontDatabase::families()));
  // Adding items to the empty list has already made the first face current. When the stored face
  // is not among them, findText returns -1, and setting that clears the selection, so the picker
  // shows no face the settings do not name. Case counts because the list may hold names that
  // differ in case only.
  font_face_->setCurrentIndex(font_face_->findText(
      ToWide(settings_.Font), Qt::MatchExactly | Qt::MatchCaseSensitive));

  // Both rules are called directly: the toggled signals are connected only after Fill, and a box
  // that starts unchecked and stays so would emit none anyway.
  ApplyConnectionRule();
  ApplyLimitRule();
}

// Disabling a field keeps its text, so unticking the default connection brings the old proxy
// values back into use, and TakeOver saves them either way. The exceptions are not in the loop and
// stay editable.
void OptionForm::ApplyConnectionRule() {
  const bool own_proxy = !default_connection_->isChecked();
  for (QLineEdit* field : {proxy_, port_, user_, password_}) {
    field->setEnabled(own_proxy);
  }
}

// The number stays in the field while the box is unticked and is still saved.
void OptionForm::ApplyLimitRule() {
  album_limit_->setEnabled(no_more_->isChecked());
}

// The order matters: all fields are copied before the font callback reads the settings, and accept
// comes last, so the caller sees Accepted only when both are done.
void OptionForm::TakeOver() {
  settings_.Filter = filtration_->isChecked();
  settings_.MaxAlbumCheck = no_more_->isChecked();
  settings_.DefaultConnect = default_connection_->isChecked();
  settings_.MaxAlbum = TextToInt(ToAnsi(album_limit_->text()));
  settings_.Proxi = ToAnsi(proxy_->text());
  settings_.Port = ToAnsi(port_->text());
  settings_.User = ToAnsi(user_->text());
  settings_.Pass = ToAnsi(password_->text());
  settings_.Bypass = ToAnsi(exceptions_->toPlainText());
  // Nothing selected reads as an empty face.
  settings_.Font = ToAnsi(font_face_->currentText());
  settings_.FontSize = TextToInt(ToAnsi(font_height_->text()));
  settings_.Bold = bold_->isChecked();
  // The item index is taken as the source's value, so reordering the items in the constructor
  // would change which source gets stored.
  settings_.Source = SearchSourceFromValue(source_->currentIndex());
  settings_.Contact = ToAnsi(contact_->text());
  // Calling an empty std::function throws, so a form built without a callback just skips this
  // step.
  if (apply_tree_font_) apply_tree_font_(settings_);
  accept();
}

bool ShowOptionForm(Settings& settings,
                    const ApplyTreeFontFunction& apply_tree_font,
                    QWidget* parent) {
  OptionForm form(settings, apply_tree_font, parent);
  // Anything but "Ok" ends as Rejected and gives false, with `settings` as it was.
  return form.exec() == QDialog::Accepted;
}

}  // namespace albumhound

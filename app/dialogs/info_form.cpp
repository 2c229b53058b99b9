/*
 * Builds the about dialog from fixed positions on two panels, a main area and a button band, with
 * texts from free functions that translate when called. The constructor tries the logo before it
 * creates the widgets, and the logo's widget paints from the dialog's own optional pixmap. Closing
 * passes through done, which empties that optional.
 */
#include "app/dialogs/info_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/panel.h"
#include "common/version.h"

namespace albumhound {
namespace {

constexpr int kFormWidth = 240;
constexpr int kFormHeight = 314;
constexpr int kLogoWidth = 90;
constexpr int kLogoHeight = 105;
// The box of the description; the sources line shares it.
constexpr QRect kDescriptionBox(3, 123, 224, 142);
constexpr int kSourcesGap = 4;

// Draws the logo at its top left corner, or only its background without one.
class LogoBox : public QWidget {
 public:
  LogoBox(const std::optional<QPixmap>& logo, QWidget* parent)
      : QWidget(parent), logo_(logo) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (logo_.has_value()) {
      painter.drawPixmap(0, 0, *logo_);
    } else {
      painter.fillRect(rect(), palette().window());
    }
  }

 private:
  // Refers to the form's optional instead of copying it, so after a reset there the next paint
  // takes the plain branch.
  const std::optional<QPixmap>& logo_;
};

// Read-only text straight on the panel: no frame, no edit background.
QLabel* AddText(const QString& text, QWidget* parent, int x, int y, int width,
                int height) {
  auto* label = new QLabel(text, parent);
  // Left to itself, QLabel guesses the format and would render text that looks like HTML as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  Place(label, x, y, width, height);
  return label;
}

}  // namespace

QStringList AboutTitleLines() {
  return {QStringLiteral("Albumhound"),
          QCoreApplication::translate("albumhound::InfoForm", "Program"),
          QStringLiteral(" v.") + QString::fromLatin1(kVersion)};
}

QString AboutSources() {
  return QCoreApplication::translate(
      "albumhound::InfoForm",
      "Sources: MusicBrainz (its data is CC0) by default, as the freedb web "
      "search went offline in 2020; Options still offers freedb.");
}

QString AboutDescription(const QString& host) {
  // One arg call fills both places, as QString::arg replaces every occurrence of the
  // lowest-numbered marker.
  return QCoreApplication::translate(
             "albumhound::InfoForm",
             "Looks up the discographies of music performers on the site "
             "%1. The search results are shown on the screen as a catalogue. "
             "The author does not guarantee that the program works properly "
             "if the server %1 changes the way it works.")
      .arg(host);
}

InfoForm::InfoForm(QWidget* parent, const QString& logo_path)
    : QDialog(parent) {
  setObjectName(QStringLiteral("InfoForm"));
  setWindowTitle(tr("About Albumhound"));
  // Has to be set before the description's height is measured below, because the labels take their
  // font from the form.
  setFont(DialogFont(12));
  resize(kFormWidth, kFormHeight);

  QPixmap logo;
  // The optional is filled only by a successful load; otherwise it stays empty and HasLogo returns
  // false.
  if (logo.load(logo_path)) logo_ = std::move(logo);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* main = Named(new Panel(kPanelColour, this), "MainPanel");
  auto* band = Named(new Panel(kBandColour, this), "ButtonBand");
  band->setFixedHeight(41);
  layout->addWidget(main, 1);
  layout->addWidget(band);

  QWidget* area = main->client();
  auto* logo_box = Named(new LogoBox(logo_, area), "Logo");
  Place(logo_box, 3, 3, kLogoWidth, kLogoHeight);
  QLabel* title = Named(
      AddText(AboutTitleLines().join(u'\n'), area, 99, 6, 128, 102), "Title");
  title->setFont(DialogFont(16));
  const QRect box = kDescriptionBox;
  QLabel* description =
      Named(AddText(AboutDescription(QStringLiteral(ALBUMHOUND_SEARCH_HOST)),
                    area, box.x(), box.y(), box.width(), box.height()),
            "Description");
  // The sources line goes below the paragraph, inside the paragraph's box,
  // so that the form keeps its height.
  const int paragraph =
      std::min(box.height(), description->heightForWidth(box.width()));
  description->resize(box.width(), paragraph);
  // A paragraph 90 high gives a top of 123 + 90 + 4 = 217. QRect::bottom() is the last row inside,
  // 264, so the + 1 below makes the end 265 and leaves 265 - 217 = 48 for the sources line.
  const int sources_top = box.y() + paragraph + kSourcesGap;
  Named(AddText(AboutSources(), area, box.x(), sources_top, box.width(),
                box.bottom() + 1 - sources_top),
        "Sources");

  auto* ok = Named(new QPushButton(tr("Ok"), band->client()), "Ok");
  Place(ok, 85, 6, kButtonWidth, 22);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

InfoForm::~InfoForm() = default;

// QDialog sends accept and reject through here, and Esc and the window's close button end in
// reject, so one override covers them all. HasLogo returns false from then on.
void InfoForm::done(int result) {
  logo_.reset();
  QDialog::done(result);
}

void ShowInfoForm(QWidget* parent) {
  // Lives on the stack: exec runs its own event loop until the dialog closes, and the form with
  // its widgets is destroyed on return.
  InfoForm form(parent);
  form.exec();
}

}  // namespace albumhound

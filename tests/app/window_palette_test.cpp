// The window and the dialogs under a light and a dark palette: the light one
// keeps the program's own colours, and in either every text reads on its
// ground, also when the palette changes while they are open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QTreeView>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/dialogs/comm_form.h"
#include "app/dialogs/info_form.h"
#include "app/dialogs/option_form.h"
#include "app/view/catalogue_view_sync.h"
#include "support/case_name.h"
#include "support/text_contrast.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Draws the window and its dialogs under a light or dark palette and measures the colours in a
// screenshot. Open or FilledWindow builds the widget with text in it, for which this phone book
// gives the connection dialog two entries. ExpectReadable then checks the contrast of each text
// area, and GroundOf picks out single grounds that the light tests compare with exact colours. The
// tests share the application's palette, which is saved in SetUp and put back in TearDown.
class TwoEntryPhoneBook final : public PhoneBook {
 public:
  QStringList Entries() override {
    return {QStringLiteral("Office"), QStringLiteral("Home")};
  }
};

// What Open is to show: the main window, or one of the three dialogs.
enum class Shown { kWindow, kOptions, kAbout, kConnection };

// The application's palette is the test's own; each test leaves it as it
// found it.
class PaletteTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Saved before a test can change it; TearDown and ThroughDark both return to this copy.
    light_ = QApplication::palette();
    settings_.DefaultConnect = false;
    // Sample values give the options dialog's fields text to draw and measure.
    settings_.Proxi = "proxy.example";
    settings_.Port = "3128";
    settings_.User = "user";
    settings_.Pass = "secret";
    settings_.Bypass = "localhost";
    settings_.Font = "DejaVu Sans";
    settings_.Contact = "me@example.org";
  }
  void TearDown() override {
    dialog_.reset();
    WindowTest::TearDown();
    // Put back last, so that a dark palette does not reach the next test.
    QApplication::setPalette(light_);
  }

  // The window with something in each of its texts, an album selected and
  // the tree focused.
  MainWindow& FilledWindow() {
    MainWindow& w = Window();
    CatalogueTree& t = w.Tree();
    CatalogueNode* artist =
        t.AddNode(nullptr, {QStringLiteral("Pink Floyd"), {}, {}, {}}, "P");
    CatalogueNode* album =
        t.AddNode(artist,
                  {QStringLiteral("Meddle"), QStringLiteral("1971"),
                   QStringLiteral("46:46"), QStringLiteral("rock")},
                  "M");
    t.AddNode(album,
              {QStringLiteral("Echoes"),
               QStringLiteral("6"),
               QStringLiteral("23:31"),
               {}},
              "E");
    t.AddNode(nullptr, {QStringLiteral("Wire"), {}, {}, {}}, "W");
    // The tree keeps the expanded state and the view is told of it separately, so each change of
    // the tree is followed by its ViewSync call. With artist and album both open, the track's row
    // shows too.
    t.ToggleExpanded(artist);
    w.ViewSync().ShowExpanded(artist);
    t.ToggleExpanded(album);
    w.ViewSync().ShowExpanded(album);
    t.Select(album);
    w.ViewSync().ShowSelected();
    w.SetStatusText(QStringLiteral("Meddle"));
    Find<QComboBox>("SearchBox")->setEditText(QStringLiteral("pink floyd"));
    Find<QLineEdit>("FindBox")->setText(QStringLiteral("echo"));
    w.show();
    w.activateWindow();
    // An EXPECT, because a fatal assertion cannot be used in a function that returns a value. The
    // window has to be active for the tree to take the focus, which the light test's selection
    // colour is measured with.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    w.CatalogueView()->setFocus();
    return w;
  }

  // The window belongs to the fixture, a dialog to dialog_: a dialog's pointer holds only until
  // dialog_ is reset or Open makes the next one.
  QWidget* Open(Shown shown) {
    switch (shown) {
      case Shown::kWindow:
        return &FilledWindow();
      case Shown::kOptions:
        // No callback is given, since these tests only draw the dialog and press nothing in it.
        dialog_ = std::make_unique<OptionForm>(settings_, nullptr);
        break;
      case Shown::kAbout:
        dialog_ = std::make_unique<InfoForm>();
        break;
      case Shown::kConnection:
        dialog_ =
            std::make_unique<CommForm>(phone_book_entries_, counting_dial_up_);
        break;
    }
    dialog_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    return dialog_.get();
  }

  static QImage Shot(QWidget* top) {
    // Lets pending palette, layout and paint events be handled first, so that the picture shows
    // the present state.
    QApplication::processEvents();
    return top->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Every text of `top` reads on its ground: a contrast of 4.5 at least;
  // under a dark palette light text on a darker ground. The controls whose
  // texts were measured.
  static std::set<const QWidget*> ExpectReadable(QWidget* top, bool dark) {
    const QImage image = Shot(top);
    std::set<const QWidget*> measured;
    for (const TextArea& area : TextAreas(top)) {
      const TextOnGround seen = Measure(image, area.rect);
      const std::string what = area.what.toStdString();
      // Without this, an area where nothing was drawn would have no text colour worth comparing.
      EXPECT_GT(seen.ink, 0) << what << ": no text drawn";
      EXPECT_GE(ContrastRatio(seen.text, seen.ground), 4.5)
          << what << ": " << seen.text.name().toStdString() << " on "
          << seen.ground.name().toStdString();
      // The ratio is the same whichever colour is the lighter: black on white and white on black
      // both give 21. Dark text on a light ground would therefore pass the check above, and only
      // the luminances tell the two apart.
      if (dark) {
        EXPECT_LT(RelativeLuminance(seen.ground), RelativeLuminance(seen.text))
            << what << ": " << seen.text.name().toStdString() << " on "
            << seen.ground.name().toStdString();
      }
      measured.insert(area.control);
    }
    return measured;
  }

  // The ground of `widget`'s `rect` as drawn in `top`.
  static QColor GroundOf(QWidget* top, QWidget* widget, const QRect& rect) {
    // Measure works in the picture's coordinates, so the rectangle is moved from the widget to
    // `top`. For a panel at (0, 40), its strip (0, 0, width, 2) is read at (0, 40, width, 2).
    return Measure(Shot(top),
                   QRect(widget->mapTo(top, rect.topLeft()), rect.size()))
        .ground;
  }

  QPalette light_;
  Settings settings_;
  TwoEntryPhoneBook phone_book_entries_;
  // Declared after the settings and the phone book it is built from, so it is destroyed before
  // them even without the reset in TearDown.
  std::unique_ptr<QDialog> dialog_;
};

// One widget and the moment the palette turns dark: before it is built, or once it is already on
// screen.
struct DarkCase {
  const char* name;
  Shown shown;
  // The palette changes while it is open rather than before.
  bool switch_while_open;
};

class DarkPaletteTest : public PaletteTest,
                        public ::testing::WithParamInterface<DarkCase> {};

TEST_P(DarkPaletteTest, EveryTextReadsOnItsGround) {
  if (!GetParam().switch_while_open) QApplication::setPalette(DarkPalette());
  QWidget* top = Open(GetParam().shown);
  if (GetParam().switch_while_open) QApplication::setPalette(DarkPalette());
  const std::set<const QWidget*> measured = ExpectReadable(top, /*dark=*/true);
  // With no text areas found, the loop in ExpectReadable would check nothing and pass.
  EXPECT_FALSE(measured.empty());
  if (GetParam().shown == Shown::kWindow) {
    for (const char* name : {"ArtistRadio", "AlbumRadio", "StatusLabel",
                             "FindBox", "ColumnHeader", "CatalogueTree"}) {
      EXPECT_TRUE(measured.count(Find<QWidget>(name))) << name;
    }
    // The search text is drawn by the combo box's inner line edit, so that is the control recorded
    // as measured.
    EXPECT_TRUE(measured.count(Find<QComboBox>("SearchBox")->lineEdit()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shown, DarkPaletteTest,
    ::testing::Values(DarkCase{"Window", Shown::kWindow, false},
                      DarkCase{"WindowSwitched", Shown::kWindow, true},
                      DarkCase{"Options", Shown::kOptions, false},
                      DarkCase{"OptionsSwitched", Shown::kOptions, true},
                      DarkCase{"About", Shown::kAbout, false},
                      DarkCase{"Connection", Shown::kConnection, false}),
    CaseName());

struct LightCase {
  const char* name;
  // Dark for a while, then light again, all with the window open.
  bool back_from_dark;
};

class LightPaletteTest : public PaletteTest,
                         public ::testing::WithParamInterface<LightCase> {
 protected:
  // Called with the widget already open. The events are handled between the two changes so that
  // the widget really takes on the dark colours before the light ones return.
  void ThroughDark() {
    if (!GetParam().back_from_dark) return;
    QApplication::setPalette(DarkPalette());
    QApplication::processEvents();
    QApplication::setPalette(light_);
  }
};

TEST_P(LightPaletteTest, WindowKeepsItsOwnColours) {
  MainWindow& w = FilledWindow();
  ThroughDark();
  ExpectReadable(&w, /*dark=*/false);
  auto* search = Find<QComboBox>("SearchBox");
  EXPECT_EQ(GroundOf(&w, search->lineEdit(), search->lineEdit()->rect()),
            QColor(255, 251, 240));
  // The strips' own edges, clear of their controls.
  auto* top_panel = Find<QFrame>("TopPanel");
  EXPECT_EQ(GroundOf(&w, top_panel, QRect(0, 0, top_panel->width(), 2)),
            QColor(195, 195, 195));
  auto* tool_panel = Find<QFrame>("ToolPanel");
  EXPECT_EQ(GroundOf(&w, tool_panel, QRect(0, 0, tool_panel->width(), 2)),
            QColor(230, 230, 230));
  auto* status = Find<QWidget>("StatusLabel");
  EXPECT_EQ(GroundOf(&w, status, status->rect()), QColor(225, 225, 255));
  auto* header = Find<QHeaderView>("ColumnHeader");
  // Starts 2 pixels in and leaves out the top and bottom rows, which keeps the header's edges out:
  // at a height of 20, rows 1 to 18 are measured.
  EXPECT_EQ(GroundOf(&w, header, QRect(2, 1, 20, header->height() - 2)),
            QColor(189, 189, 189));
  QTreeView* view = w.CatalogueView();
  CatalogueNode* selected = w.Tree().Selected();
  // visualRect gives viewport coordinates, hence the viewport in GroundOf. Only the first column
  // of the selected row carries the selection's grey; the second stays white.
  const QRect focused = view->visualRect(w.Model().IndexOf(selected, 0));
  EXPECT_EQ(GroundOf(&w, view->viewport(), focused), QColor(152, 152, 152));
  const QRect other = view->visualRect(w.Model().IndexOf(selected, 1));
  EXPECT_EQ(GroundOf(&w, view->viewport(), other), QColor(255, 255, 255));
}

TEST_P(LightPaletteTest, DialogsKeepTheirGreys) {
  for (const Shown shown :
       {Shown::kOptions, Shown::kAbout, Shown::kConnection}) {
    QWidget* top = Open(shown);
    ThroughDark();
    ExpectReadable(top, /*dark=*/false);
    for (const auto& [name, grey] :
         {std::pair{"MainPanel", 228}, std::pair{"TopBand", 228},
          std::pair{"ButtonBand", 168}}) {
      // A dialog that has no panel of this name is passed over.
      auto* panel = top->findChild<QFrame*>(QLatin1String(name));
      if (panel == nullptr) continue;
      // One pixel is taken off each side to leave out the frame: a panel of 100 by 30 is measured
      // over 98 by 28.
      EXPECT_EQ(GroundOf(top, panel, panel->rect().adjusted(1, 1, -1, -1)),
                QColor(grey, grey, grey))
          << name << " of " << top->objectName().toStdString();
    }
    // Closes this dialog before the next is opened, so that one at a time goes through the palette
    // changes.
    dialog_.reset();
  }
}

// Both light tests run for both cases, so colours lost on the way back from dark show up against
// the same expected values.
INSTANTIATE_TEST_SUITE_P(Palette, LightPaletteTest,
                         ::testing::Values(LightCase{"AsBuilt", false},
                                           LightCase{"BackFromDark", true}),
                         CaseName());

}  // namespace
}  // namespace albumhound::testing

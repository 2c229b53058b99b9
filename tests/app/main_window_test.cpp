/*
 * Drives the main window as a user and the rest of the program would, and checks its captions,
 * layout, fonts, settings, shortcuts and status line. What the window reads at its start, such as
 * settings, locale and code page, is put in place before the first Window() call of a test.
 * Controls are then looked up by object name with Find. The tests share state_ with the window:
 * they read the flags it sets, or change a setting there and call ApplyTreeFont to have it take
 * effect. Pixel positions assume the starting size of 240 by 320 unless a test resizes the window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "app/encoding_menu.h"
#include "app/status_line.h"
#include "app/view/catalogue_model.h"
#include "catalogue/catalogue_file.h"
#include "common/code_page.h"
#include "common/version.h"
#include "platform/dial_up.h"
#include "support/caption_room.h"
#include "support/language_scope.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

using MainWindowTest = WindowTest;

// Under a Russian locale the window is the handheld's.
TEST_F(MainWindowTest, StartsWithTheCaptionsOfTheCreateStep) {
  // The locale is set ahead of Window(), so that the captions checked below are the Russian ones.
  const LanguageScope russian("ru_RU");
  MainWindow& w = Window();
  // The version is the build's.
  EXPECT_EQ(w.windowTitle(),
            QStringLiteral("Albumhound v.") + QString::fromLatin1(kVersion));
  // Anchored at the start only: "1.2" and "1.2-beta" both pass, while "v1.2" does not.
  EXPECT_TRUE(QString::fromLatin1(kVersion).contains(
      QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+"))))
      << kVersion;
  EXPECT_EQ(Find<QRadioButton>("ArtistRadio")->text(), u"Артист");
  EXPECT_EQ(Find<QRadioButton>("AlbumRadio")->text(), u"Альбом");
  EXPECT_TRUE(Find<QRadioButton>("ArtistRadio")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("AlbumRadio")->isChecked());
  const QStringList captions = {QStringLiteral("Артист / Альбом / Трек"),
                                QStringLiteral("№"), QStringLiteral("Время"),
                                QStringLiteral("Жанр")};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(w.Model().headerData(c, Qt::Horizontal).toString(), captions[c]);
  }
  EXPECT_EQ(w.size(), QSize(240, 320));
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(), QString());
  EXPECT_EQ(Find<QProgressBar>("ProgressBar")->value(), 0);
  // The history starts as one empty entry, the current one.
  EXPECT_EQ(Find<QComboBox>("SearchBox")->count(), 1);
  EXPECT_EQ(Find<QComboBox>("SearchBox")->currentText(), QString());
}

// Both buttons share one rectangle, so showing or hiding the stop button alone decides which of
// them a click reaches. The search button is not hidden meanwhile, which makes the stacking order
// matter as well as the visibility.
TEST_F(MainWindowTest, StopButtonIsHiddenExactlyOverSearchButton) {
  MainWindow& w = Window();
  // A child of a hidden window reports isVisible() as false whatever its own setting, so without
  // this the checks on the stop button would prove nothing.
  w.show();
  auto* stop = Find<QPushButton>("StopButton");
  auto* search = Find<QPushButton>("SearchButton");
  EXPECT_FALSE(stop->isVisible());
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(stop->geometry(), search->geometry());
  EXPECT_EQ(search->geometry(), QRect(2, 5, 32, 32));
  w.SetStopButtonVisible(true);
  EXPECT_TRUE(stop->isVisible());
  // Whatever lies at the search button's centre is now the stop button.
  EXPECT_EQ(stop->parentWidget()->childAt(search->geometry().center()), stop);
  w.SetStopButtonVisible(false);
  EXPECT_FALSE(stop->isVisible());
}

TEST_F(MainWindowTest, FocusStartsInTheSearchBox) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // This asks the window for its own focus child, which does not depend on the window being the
  // active one, so being exposed is enough here.
  EXPECT_EQ(w.focusWidget(), Find<QComboBox>("SearchBox"));
}

TEST_F(MainWindowTest, ControlsAreDockedAsTheFormLaidThemOut) {
  MainWindow& w = Window();
  w.show();
  // The controls sit in nested panels, and geometry() is relative to the parent. Mapping the
  // origin to the window gives each rectangle in one common frame.
  auto at = [&](const char* name) {
    QWidget* child = Find<QWidget>(name);
    return QRect(child->mapTo(&w, QPoint(0, 0)), child->size());
  };
  EXPECT_EQ(at("TopPanel"), QRect(0, 0, 240, 42));
  EXPECT_EQ(at("ButtonPanel"), QRect(0, 0, 108, 42));
  EXPECT_EQ(at("QueryPanel"), QRect(108, 0, 132, 42));
  // At least 14 high, as tall as its 12-pixel font needs.
  const QRect search_box = at("SearchBox");
  EXPECT_EQ(search_box.topLeft(), QPoint(110, 2));
  EXPECT_EQ(search_box.width(), 128);
  EXPECT_GE(search_box.height(), 14);
  EXPECT_GE(search_box.height(),
            QFontMetrics(Find<QComboBox>("SearchBox")->font()).height());
  // QRect::bottom() is the last row inside the rectangle, so the panel below starts one row
  // further down. The position is taken relative to the search box because that box's height
  // depends on the font.
  EXPECT_EQ(at("ModePanel").top(), search_box.bottom() + 1);
  EXPECT_EQ(at("BottomPanel"), QRect(0, 280, 240, 40));
  // Inside the one-pixel edge of the bottom panel.
  EXPECT_EQ(at("StatusStrip"), QRect(1, 305, 238, 14));
  // The label is flush right inside the edge: 76 + 163 = 239, so its last pixel column is 238 and
  // column 239 is left to the panel's edge.
  EXPECT_EQ(at("StatusLabel"), QRect(239 - 163, 305, 163, 14));
  EXPECT_EQ(at("ProgressBar"), QRect(1, 305, 66, 14));
  EXPECT_EQ(at("BitBtn1"), QRect(3, 283, 20, 20));
  EXPECT_EQ(at("BitBtn3"), QRect(43, 283, 20, 20));
  EXPECT_EQ(at("BitBtn4"), QRect(217, 283, 20, 20));
  EXPECT_EQ(at("FindBox"), QRect(63, 283, 154, 20));
  // The tree fills what lies between the strips: 42 for the top and 40 for the bottom leave 320 -
  // 42 - 40 = 238.
  EXPECT_EQ(at("CatalogueTree"), QRect(0, 42, 240, 238));
  EXPECT_EQ(Find<QHeaderView>("ColumnHeader")->height(), 14);
  // Radio buttons side by side, each as wide as its caption.
  const QRect artist = at("ArtistRadio");
  EXPECT_EQ(at("AlbumRadio").left(), artist.right() + 1);
  EXPECT_EQ(artist.width(),
            Find<QRadioButton>("ArtistRadio")->sizeHint().width());

  // Resized, the strips keep their heights and the tree takes the rest.
  w.resize(400, 600);
  // Lets pending layout work run before positions are read. The tree is then 600 - 42 - 40 = 518
  // high, and the right-hand button keeps its 3-pixel distance: 400 - 3 - 20 = 377.
  QApplication::processEvents();
  EXPECT_EQ(at("TopPanel"), QRect(0, 0, 400, 42));
  EXPECT_EQ(at("BottomPanel"), QRect(0, 560, 400, 40));
  EXPECT_EQ(at("CatalogueTree"), QRect(0, 42, 400, 518));
  EXPECT_EQ(at("BitBtn4"), QRect(377, 563, 20, 20));
}

// pixelSize() is -1 for a font set in points, so these checks also hold the fonts to pixel sizes,
// which do not vary with the screen's resolution.
TEST_F(MainWindowTest, FontsHaveTheirPixelHeights) {
  Window();
  EXPECT_EQ(Window().font().pixelSize(), 10);
  EXPECT_EQ(Find<QComboBox>("SearchBox")->font().pixelSize(), 12);
  EXPECT_EQ(Find<QRadioButton>("ArtistRadio")->font().pixelSize(), 11);
  EXPECT_EQ(Find<QLabel>("StatusLabel")->font().pixelSize(), 11);
  EXPECT_EQ(Find<QHeaderView>("ColumnHeader")->font().pixelSize(), 11);
}

// The buttons carry a picture and no text, so the tool tip is the one place where their command is
// put in words.
TEST_F(MainWindowTest, GlyphButtonsNameTheirCommands) {
  for (const char* name :
       {"SearchButton", "StopButton", "OptionsButton", "InfoButton", "BitBtn1",
        "BitBtn2", "BitBtn3", "BitBtn4"}) {
    auto* button = Find<QPushButton>(name);
    EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    EXPECT_TRUE(button->text().isEmpty()) << name;
    EXPECT_FALSE(button->icon().isNull()) << name;
  }
  EXPECT_EQ(Find<QPushButton>("SearchButton")->iconSize(), QSize(24, 24));
  EXPECT_EQ(Find<QPushButton>("BitBtn1")->iconSize(), QSize(12, 12));
}

// The widths are those of the three columns after the name column, in order. The expected value is
// the computed width and may be negative.
struct NameColumnCase {
  const char* name;
  int widths[3];
  int window_width;
  int expected;
};

class NameColumnTest : public WindowTest,
                       public ::testing::WithParamInterface<NameColumnCase> {};

// With the default widths in a 240-pixel window the name column gets 240 - (30 + 36 + 30) - 16 =
// 128.
TEST_P(NameColumnTest, IsTheHeaderLessTheOtherColumnsLess16) {
  const NameColumnCase& c = GetParam();
  WriteSettings({"ColWidth1=" + QByteArray::number(c.widths[0]),
                 "ColWidth2=" + QByteArray::number(c.widths[1]),
                 "ColWidth3=" + QByteArray::number(c.widths[2])});
  MainWindow& w = Window();
  // The other cases stay at the starting width and are never shown, so they check the width fitted
  // at construction; this branch checks the fit after a resize.
  if (c.window_width != 240) {
    w.resize(c.window_width, 320);
    w.show();
    QApplication::processEvents();
  }
  auto* header = Find<QHeaderView>("ColumnHeader");
  EXPECT_EQ(w.NameColumnWidth(), c.expected);
  // Section 0 is the name column, hence the shift by one: ColWidth1 belongs to section 1.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(header->sectionSize(i + 1), c.widths[i]);
  // NameColumnWidth() hands back the raw result, but a header section cannot be narrower than
  // nothing: -76 is reported and the section is 0 wide.
  EXPECT_EQ(header->sectionSize(0), std::max(0, c.expected));
}

// Two cases sit at the lower limit: 240 - 300 - 16 = -76 goes below zero, and 240 - 224 - 16 = 0
// meets it exactly. "Resized" differs from "Defaults" only by the 160 pixels added to the window,
// all of which go to the name column: 128 + 160 = 288.
INSTANTIATE_TEST_SUITE_P(
    Widths, NameColumnTest,
    ::testing::Values(NameColumnCase{"Defaults", {30, 36, 30}, 240, 128},
                      NameColumnCase{"Saved", {40, 40, 60}, 240, 84},
                      NameColumnCase{"Resized", {30, 36, 30}, 400, 288},
                      NameColumnCase{
                          "TooWideIsNegative", {100, 100, 100}, 240, -76},
                      NameColumnCase{"ExactlyZero", {100, 100, 24}, 240, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, LoadsTheSettingsAndHistoryAndAppliesTheTreeFont) {
  WriteSettings({"MaxAlbum=35", "Font=DejaVu Serif", "FontSize=17", "Bold=1",
                 "ComboCount=2", "item0=pink floyd", "item1=queen"});
  MainWindow& w = Window();
  EXPECT_EQ(state_.Settings.MaxAlbum, 35);
  auto* box = Find<QComboBox>("SearchBox");
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), QStringLiteral("pink floyd"));
  EXPECT_EQ(box->itemText(1), QStringLiteral("queen"));
  const QFont font = w.CatalogueView()->font();
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(font.pixelSize(), 17);
  EXPECT_TRUE(font.bold());

  // Changing the shared settings does not by itself touch the view in this test; ApplyTreeFont()
  // reads them again and sets the font.
  state_.Settings.Bold = false;
  state_.Settings.FontSize = 9;
  w.ApplyTreeFont();
  EXPECT_FALSE(w.CatalogueView()->font().bold());
  EXPECT_EQ(w.CatalogueView()->font().pixelSize(), 9);
}

// Choosing an item moves the check mark and nothing else: the code page in state_ and the one
// written to a catalogue stay those of the start item.
TEST_F(MainWindowTest, EncodingMenuStartsOnWesternEuropeanIsoAndOnlyMoves) {
  WriteSettings({});
  MainWindow& w = Window();
  EncodingMenu* menu = w.Encodings();
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 32);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Arabic (ISO)"));
  EXPECT_EQ(items[0]->data().toInt(), 28596);
  EXPECT_EQ(items[12]->text(), QStringLiteral("Cyrillic (Windows)"));
  EXPECT_EQ(items[31]->text(), QStringLiteral("Western European (Windows)"));
  EXPECT_EQ(items[30]->text(), QStringLiteral("Western European (ISO)"));
  EXPECT_EQ(menu->CheckedIndex(), 30);
  EXPECT_EQ(state_.CodePage, 28591);

  items[12]->trigger();
  EXPECT_EQ(menu->CheckedIndex(), 12);
  EXPECT_FALSE(items[30]->isChecked());
  // Item 12 is checked by now, yet the code page is still that of item 30.
  EXPECT_EQ(state_.CodePage, 28591);
  // A catalogue still records the start item's code page.
  w.Tree().AddNode(nullptr, {QStringLiteral("Artist"), {}, {}, {}}, "Artist");
  ASSERT_TRUE(w.SaveCatalogueFile(Path("c.cqm")));
  QByteArray text;
  QString error;
  ASSERT_TRUE(ReadCatalogueText(Path("c.cqm"), &text, &error))
      << error.toStdString();
  // The code page is the first line of the catalogue's text, ended by CR LF.
  EXPECT_TRUE(text.startsWith("28591\r\n"));
}

TEST_F(MainWindowTest, EncodingMenuIsOfferedFromTheStatusStrip) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* label = Find<QLabel>("StatusLabel");
  // The event carries the same point twice, relative to the label and on the screen, as a real
  // right click would.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          label->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(label, &event);
  // The menu is waited for, up to two seconds, rather than expected as soon as sendEvent returns.
  EXPECT_TRUE(WaitFor([&] { return w.Encodings()->isVisible(); }, 2000));
  // An open pop-up menu takes mouse and keyboard input, so it is not left up at the end of the
  // test.
  w.Encodings()->close();
}

TEST_F(MainWindowTest, CloseWritesTheSettingsEveryTime) {
  // The widths differ from the defaults 30, 36 and 30, so finding them in the saved file shows
  // that they were carried through the window.
  WriteSettings({"ColWidth1=41", "ColWidth2=42", "ColWidth3=43", "ComboCount=1",
                 "item0=queen"});
  MainWindow& w = Window();
  w.show();
  // The file written above already holds these values. With it removed, whatever is read back must
  // come from the close.
  QFile::remove(SettingsPath());
  // The spy records only signals sent after it is made, so it has to exist before close().
  QSignalSpy shut_down(&w, &MainWindow::ShutDown);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(shut_down.count(), 1);
  const QByteArray saved = ReadSettings();
  EXPECT_TRUE(
      saved.contains("ColWidth1=41\r\nColWidth2=42\r\nColWidth3=43\r\n"));
  EXPECT_TRUE(saved.contains("ComboCount=1\r\nitem0=queen\r\n"));
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, CloseAsksTheDialUpToHangUpOnceAndLeavesTheFlag) {
  // Whether anything is to go down is the dial-up's to know: it hangs up
  // only what it brought up.
  const CountingDialUp& dial_up = counting_dial_up_;
  // Set beforehand to show that closing neither clears this flag nor needs it cleared.
  state_.DialUpStarted = true;
  MainWindow& w = Window();
  w.show();
  EXPECT_TRUE(w.close());
  EXPECT_EQ(dial_up.hang_ups, 1);
  EXPECT_TRUE(state_.DialUpStarted);
  EXPECT_FALSE(ReadSettings().isEmpty());
  // A second close of the same window must not hang up again: the count stays at 1.
  w.close();
  EXPECT_EQ(dial_up.hang_ups, 1);
}

TEST_F(MainWindowTest, StatusLineShowsMarkupAsText) {
  MainWindow& w = Window();
  w.SetStatusText(QStringLiteral("<img src=\"x.png\">Name"));
  // A QLabel left to detect the format itself may take such text for markup. text() returns the
  // raw string either way, so the format is the check that tells the two apart.
  EXPECT_EQ(Find<QLabel>("StatusLabel")->textFormat(), Qt::PlainText);
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(),
            QStringLiteral("<img src=\"x.png\">Name"));
}

TEST_F(MainWindowTest, RaiseBringsBackAMinimizedWindow) {
  MainWindow& w = Window();
  w.showMinimized();
  ASSERT_TRUE(w.isMinimized());
  w.RaiseWindow();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.isVisible());
  // Hidden is a different state from minimized, and RaiseWindow() has to bring the window back
  // from both.
  w.hide();
  w.RaiseWindow();
  EXPECT_TRUE(w.isVisible());
}

// The icon is read when the desktop asks for it; both its pictures are
// there then.
TEST_F(MainWindowTest, WindowIconOffersBothItsPictures) {
  const QIcon icon = Window().windowIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {256, 256}}));
  for (const int side : {32, 256}) {
    const QImage picture = icon.pixmap(QSize(side, side)).toImage();
    // QIcon::pixmap() may return a picture smaller than asked for. Stopping here also keeps the
    // loop below from reading outside the image.
    ASSERT_EQ(picture.size(), QSize(side, side)) << side;
    // Not a blank stand-in: some pixel is opaque.
    bool opaque = false;
    for (int y = 0; y < side && !opaque; ++y) {
      for (int x = 0; x < side && !opaque; ++x) {
        opaque = qAlpha(picture.pixel(x, y)) == 255;
      }
    }
    EXPECT_TRUE(opaque) << side;
  }
}

TEST_F(MainWindowTest, CursorsAreTheMainWindows) {
  MainWindow& w = Window();
  w.ShowWaitCursor();
  EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
  w.ShowArrowCursor();
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, StopOnlySetsTheFlag) {
  MainWindow& w = Window();
  w.show();
  w.activateWindow();
  // Keys reach shortcuts only in the active window, so the Escape below would be lost without
  // this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  state_.StopRequested = false;
  QTest::keyClick(Find<QComboBox>("SearchBox")->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(state_.StopRequested.load());
  // Cleared in between, so that the key and the command each have to set the flag by themselves.
  state_.StopRequested = false;
  w.StopCommand();
  EXPECT_TRUE(state_.StopRequested.load());
  // A stop request leaves the display alone: it neither shows the stop button nor writes a status
  // text.
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
  EXPECT_TRUE(Find<QLabel>("StatusLabel")->text().isEmpty());
}

}  // namespace
}  // namespace albumhound::testing

namespace albumhound::testing {
namespace {

// Makes `w` the active window once no dialog is left, so that it gets the
// keys.
bool Activate(QWidget& w) {
  // Polls for up to five seconds and returns false when the window has not become active by then,
  // so callers assert the result before sending keys.
  return WaitFor(
      [&] {
        // While a modal dialog is up the window cannot take input, so activation is not even
        // requested yet.
        if (QApplication::activeModalWidget() != nullptr) return false;
        if (QApplication::activeWindow() != &w) w.activateWindow();
        return QApplication::activeWindow() == &w;
      },
      5000);
}

TEST_F(MainWindowTest, ShortcutsReachTheirCommands) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(Activate(w));
  QWidget* focus = Find<QComboBox>("SearchBox");
  // Saving an empty tree opens no dialog, so Ctrl+S needs a node. The same node lets Ctrl+N show
  // its effect at the end, when the count drops from 1 to 0.
  w.Tree().AddNode(nullptr, {QStringLiteral("Artist"), {}, {}, {}}, "Artist");

  QString title;
  // The handler is set up before the key is sent, because the dialog runs inside the key click.
  // The click returns once the handler has rejected the dialog, and the title is filled in by
  // then.
  OnModal<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    d->reject();
  });
  QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(title, QStringLiteral("Select the catalogue"));
  // The closed dialog leaves no window active on this platform.
  ASSERT_TRUE(Activate(w));

  OnModal<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    d->reject();
  });
  QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(title, QStringLiteral("Specify name of the catalogue"));
  ASSERT_TRUE(Activate(w));

  QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>("FindBox"));

  // Sent to the find box, which now has the focus, so this also shows that a text field does not
  // swallow the shortcut.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(w.Tree().NodeCount(), 0);
}

}  // namespace
}  // namespace albumhound::testing

namespace albumhound::testing {
namespace {

// Right and Down step forward through the buttons and Left steps back, whatever their position on
// screen: from search to options, to info, and back to options.
TEST_F(MainWindowTest, ArrowKeysMoveTheFocusBetweenButtons) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(Activate(w));
  auto* search = Find<QPushButton>("SearchButton");
  search->setFocus();
  QTest::keyClick(search, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>("OptionsButton"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>("InfoButton"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>("OptionsButton"));
  // The find box keeps Left and Right for its text.
  auto* find = Find<QLineEdit>("FindBox");
  find->setFocus();
  find->setText(QStringLiteral("ab"));
  QTest::keyClick(find, Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), find);
  // setText() leaves the cursor behind the last character, at 2, so one Left puts it at 1 and the
  // focus stays where it was.
  EXPECT_EQ(find->cursorPosition(), 1);
}

}  // namespace
}  // namespace albumhound::testing

namespace albumhound::testing {
namespace {

class CaptionCodePageTest : public WindowTest,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  // Passes an empty name after the base class has finished, so that the code page of one case does
  // not stay set for the tests that follow.
  void TearDown() override {
    WindowTest::TearDown();
    SetCodePageForTesting(QByteArray());
  }
};

// windows-1252 and ISO-8859-1 have no Cyrillic letters and no numero sign. A caption converted
// through the system code page on its way to the screen would lose its text in those two cases.
TEST_P(CaptionCodePageTest, RussianCaptionsReadRightUnderAnySystemCodePage) {
  const LanguageScope russian("ru_RU");
  SetCodePageForTesting(GetParam());
  Window();
  EXPECT_EQ(Find<QRadioButton>("ArtistRadio")->text(),
            QStringLiteral("Артист"));
  EXPECT_EQ(Find<QRadioButton>("AlbumRadio")->text(), QStringLiteral("Альбом"));
  EXPECT_EQ(Window().Model().headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("№"));
  EXPECT_EQ(Window().Model().headerData(3, Qt::Horizontal).toString(),
            QStringLiteral("Жанр"));
}

INSTANTIATE_TEST_SUITE_P(CodePages, CaptionCodePageTest,
                         ::testing::Values("UTF-8", "windows-1251",
                                           "windows-1252", "ISO-8859-1"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "windows-1251" becomes "windows_1251". The cast is there because
                           // isalnum() is undefined for negative char values.
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace albumhound::testing

namespace albumhound::testing {
namespace {

// The window's face is Tahoma, which most systems lack; whatever face stands
// in for it, the captions are not to be cut.
TEST_F(MainWindowTest, CaptionsFitTheirControls) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* header = Find<QHeaderView>("ColumnHeader");
  const QFontMetrics metrics(header->font());
  for (int c = 0; c < 4; ++c) {
    const QString caption = w.Model().headerData(c, Qt::Horizontal).toString();
    // The section's padding of 1 on either side and its 1-pixel edge.
    EXPECT_LE(metrics.horizontalAdvance(caption) + 3, header->sectionSize(c))
        << caption.toStdString();
  }
  for (const char* name : {"ArtistRadio", "AlbumRadio"}) {
    const CaptionRoom fit = RoomOf(Find<QWidget>(name));
    EXPECT_LE(fit.text, fit.room) << name;
  }
  // Both radio buttons are wholly inside their panel.
  auto* album = Find<QRadioButton>("AlbumRadio");
  // The last pixel column inside a parent of width w is w - 1, the same way QRect::right() counts.
  EXPECT_LE(album->geometry().right(), album->parentWidget()->width() - 1);
}

TEST_F(MainWindowTest, WindowFaceIsCondensedWhenTahomaIsMissing) {
  const QFont font = Window().font();
  EXPECT_EQ(font.pixelSize(), 10);
  // QFontInfo tells which face is really used, while the QFont itself only tells what was asked
  // for. That is how the test knows whether Tahoma is present.
  if (QFontInfo(font).family() == QStringLiteral("Tahoma")) {
    EXPECT_NE(font.stretch(), int(QFont::Condensed));
  } else {
    EXPECT_EQ(font.stretch(), int(QFont::Condensed));
    // The controls that take other heights keep the condensed face.
    EXPECT_EQ(Find<QHeaderView>("ColumnHeader")->font().stretch(),
              int(QFont::Condensed));
  }
}

// A face the system does not have, or none at all, is the application's.
class TreeFaceTest : public WindowTest,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(TreeFaceTest, EmptyOrMissingFaceIsTheApplicationsFont) {
  WriteSettings({"Font=" + QByteArray(GetParam()), "FontSize=13"});
  MainWindow& w = Window();
  const QFont font = w.CatalogueView()->font();
  // Both sides are compared as resolved faces, since two fonts can ask for different names and
  // still end up with the same one.
  EXPECT_EQ(QFontInfo(font).family(), QFontInfo(QApplication::font()).family());
  EXPECT_EQ(font.pixelSize(), 13);
  // Options "Ok" with the picker left empty stores no face at all.
  state_.Settings.Font.clear();
  w.ApplyTreeFont();
  EXPECT_EQ(QFontInfo(w.CatalogueView()->font()).family(),
            QFontInfo(QApplication::font()).family());
}

INSTANTIATE_TEST_SUITE_P(Faces, TreeFaceTest,
                         ::testing::Values("", "NoSuchFaceAnywhere", "Tahoma"),
                         [](const auto& info) {
                           const std::string name = info.param;
                           // A test name must not be empty, so the case without a face gets a word
                           // of its own.
                           return name.empty() ? std::string("Empty") : name;
                         });

// Zero stands for the window font's height, both when the settings are loaded and when
// ApplyTreeFont() runs later.
TEST_F(MainWindowTest, TreeFontHeightZeroIsTheDefaultHeightAtOnce) {
  WriteSettings({"FontSize=0"});
  MainWindow& w = Window();
  const int start_height = w.CatalogueView()->font().pixelSize();
  EXPECT_EQ(start_height, w.font().pixelSize());
  // Going through 17 makes the return to 0 a real change; otherwise an ApplyTreeFont() that
  // ignored zero would pass as well.
  state_.Settings.FontSize = 17;
  w.ApplyTreeFont();
  EXPECT_EQ(w.CatalogueView()->font().pixelSize(), 17);
  state_.Settings.FontSize = 0;
  w.ApplyTreeFont();
  EXPECT_EQ(w.CatalogueView()->font().pixelSize(), start_height);
}

TEST_F(MainWindowTest, HeaderRightOfTheLastColumnIsHeaderGrey) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* header = Find<QHeaderView>("ColumnHeader");
  // FitNameColumn leaves 16 pixels after the last section.
  ASSERT_LT(header->length(), header->width() - 8);
  const QImage image = header->grab().toImage();
  const qreal dpr = image.devicePixelRatio();
  // The point lies 4 pixels from the right end at mid-height, well inside the 16 spare ones. The
  // grabbed image is in device pixels, so at a ratio of 2 both coordinates double.
  const QPoint spare(int((header->width() - 4) * dpr),
                     int(header->height() / 2 * dpr));
  EXPECT_EQ(image.pixelColor(spare), QColor(189, 189, 189));
}

// The status line cannot grow taller; what does not fit is cut visibly and
// shown whole as the line's tool tip.
TEST_F(MainWindowTest, LongStatusIsElidedAndShownWholeInTheToolTip) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // ShownText() belongs to StatusLine, and the cast gives null when the label is of another type.
  auto* label = qobject_cast<StatusLine*>(Find<QLabel>("StatusLabel"));
  ASSERT_NE(label, nullptr);
  const QString long_text =
      QStringLiteral("MusicBrainz is busy, trying again in 5 seconds");
  w.SetStatusText(long_text);
  EXPECT_EQ(label->text(), long_text);
  EXPECT_EQ(label->toolTip(), long_text);
  const QString shown = label->ShownText();
  // U+2026 is the ellipsis. What stands before it must be the beginning of the full text, so the
  // cut is at the end and not in the middle.
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(long_text.startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown),
            label->contentsRect().width());

  // Wider, the line takes the room: the whole text is drawn.
  w.resize(600, 320);
  QApplication::processEvents();
  // The label's last pixel column is 598: the window's columns run from 0 to 599, and the
  // outermost one is the panel's edge.
  EXPECT_EQ(label->mapTo(&w, QPoint(label->width() - 1, 0)).x(), 600 - 2);
  EXPECT_EQ(label->ShownText(), long_text);
  EXPECT_TRUE(label->toolTip().isEmpty());

  // Narrow again, the tip is back; a short text needs none.
  w.resize(240, 320);
  QApplication::processEvents();
  // No new text was set since the window was wide, so the resize alone has to work out the cut and
  // the tool tip again.
  EXPECT_EQ(label->toolTip(), long_text);
  w.SetStatusText(QStringLiteral("Stopped"));
  EXPECT_EQ(label->ShownText(), QStringLiteral("Stopped"));
  EXPECT_TRUE(label->toolTip().isEmpty());
}

}  // namespace
}  // namespace albumhound::testing

/*
 * Checks the about dialog InfoForm: its texts, logo, layout and ways of closing. The texts come
 * from AboutTitleLines(), AboutDescription() and AboutSources(), and the tests look at them both
 * directly and as the labels show them. The description depends on the language in force, which a
 * LanguageScope sets before the text is asked for or the form is built. The logo is a small PNG
 * that the fixture writes first and whose path is handed to the constructor.
 */
#include "app/dialogs/info_form.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/code_page.h"
#include "common/version.h"
#include "dialogs/dialog_test_support.h"
#include "support/language_scope.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::Child;

// The host is a build setting, so the tests compare against the macro and not a fixed name.
const QString kHost = QStringLiteral(ALBUMHOUND_SEARCH_HOST);

// A logo of one colour, written where the dialog can read it.
class InfoFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logo_path_ = dir_.filePath("logo.png");
    // As large as the Logo box, 90 by 105, and in one colour; PNG is lossless, so pixels can be
    // compared exactly.
    QImage logo(90, 105, QImage::Format_RGB888);
    logo.fill(QColor(200, 20, 40));
    ASSERT_TRUE(logo.save(logo_path_));
  }

  // grab() renders the widget with its children into a pixmap, so this reads what is painted, not
  // the palette.
  static QColor PixelOf(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
  }

  QTemporaryDir dir_;
  QString logo_path_;
};

TEST_F(InfoFormTest, TitleIsThreeCentredLines) {
  InfoForm form(nullptr, logo_path_);
  EXPECT_EQ(form.windowTitle(), "About Albumhound");
  auto* title = Child<QLabel>(&form, "Title");
  ASSERT_NE(title, nullptr);
  // The version is the build's.
  const QString version = " v." + QString::fromLatin1(kVersion);
  EXPECT_EQ(title->text().split('\n'),
            QStringList({"Albumhound", "Program", version}));
  // The label breaks its lines with \n; the helper returns them apart, so a caller picks its own
  // separator, here \r\n.
  EXPECT_EQ(AboutTitleLines().join("\r\n"),
            "Albumhound\r\nProgram\r\n" + version);
  EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(title->font().pixelSize(), 16);
  EXPECT_EQ(title->geometry(), QRect(99, 6, 128, 102));
}

// The paragraph of the handheld, under a Russian locale.
TEST_F(InfoFormTest, DescriptionNamesTheSearchHostTwice) {
  // Holds to the end of the test, so the direct call and the form below are both made under it.
  const testing::LanguageScope russian("ru_RU");
  const QString expected = QString::fromUtf8(
      "\xD0\x9F\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA "  // Поиск
      "\xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD1"
      "\x84\xD0\xB8\xD0\xB9 "  // дискографий
      "\xD0\xBC\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0\xD0\xBB\xD1\x8C\xD0"
      "\xBD\xD1\x8B\xD1\x85 "  // музыкальных
      "\xD0\xB8\xD1\x81\xD0\xBF\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB8\xD1\x82\xD0"
      "\xB5\xD0\xBB\xD0\xB5\xD0\xB9 "  // исполнителей
      "\xD0\xBD\xD0\xB0 \xD1\x81\xD0\xB0\xD0\xB9\xD1\x82\xD0\xB5 ");  // на
                                                                      // сайте
  const QString text = AboutDescription("cd.example");
  EXPECT_TRUE(text.startsWith(expected + "cd.example. ")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(
      QString::fromUtf8("\xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80\xD0"
                        "\xB0 cd.example.")))  // сервера cd.example.
      << text.toStdString();
  // Once in the first sentence and once in the last. The sentence count looks for a dot plus a
  // space: three sentences have two such gaps, while the dot inside cd.example and the closing one
  // have no space after them.
  EXPECT_EQ(text.count("cd.example"), 2);
  // Three sentences.
  EXPECT_EQ(text.count(". "), 2);

  InfoForm form(nullptr, logo_path_);
  auto* description = Child<QLabel>(&form, "Description");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->text(), AboutDescription(kHost));
  EXPECT_TRUE(description->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(description->wordWrap());
  // The paragraph's box, less the room the sources line takes below it.
  const QRect box = description->geometry();
  // Description and sources share the 142 rows from y = 123, so the last one they may use is 123 +
  // 142 - 1 = 264. heightForWidth(224) is the height the wrapped text needs; a larger one would be
  // cut off.
  EXPECT_EQ(box.topLeft(), QPoint(3, 123));
  EXPECT_EQ(box.width(), 224);
  EXPECT_LE(box.height(), 142);
  EXPECT_LE(description->heightForWidth(224), box.height());
}

// In any other language the paragraph says the same in English.
TEST_F(InfoFormTest, DescriptionIsEnglishOutsideRussian) {
  // German stands for a language without a text of its own, which falls back to English.
  for (const char* locale : {"en_US", "de_DE"}) {
    const testing::LanguageScope language(locale);
    EXPECT_EQ(AboutDescription("cd.example"),
              "Looks up the discographies of music performers on the site "
              "cd.example. The search results are shown on the screen as a "
              "catalogue. The author does not guarantee that the program "
              "works properly if the server cd.example changes the way it "
              "works.")
        << locale;
    InfoForm form(nullptr, logo_path_);
    EXPECT_EQ(Child<QLabel>(&form, "Description")->text(),
              AboutDescription(kHost))
        << locale;
    EXPECT_EQ(AboutTitleLines()[1], "Program") << locale;
  }
}

TEST_F(InfoFormTest, SourcesLineNamesTheDefaultAndWhy) {
  const QString line = AboutSources();
  EXPECT_TRUE(line.contains("MusicBrainz (its data is CC0) by default"))
      << line.toStdString();
  EXPECT_TRUE(line.contains("freedb web search went offline"))
      << line.toStdString();
}

TEST_F(InfoFormTest, SourcesLineNamesBothSourcesAndTheLicence) {
  const QString line = AboutSources();
  EXPECT_TRUE(line.contains("freedb")) << line.toStdString();
  EXPECT_TRUE(line.contains("MusicBrainz")) << line.toStdString();
  EXPECT_TRUE(line.contains("CC0")) << line.toStdString();

  InfoForm form(nullptr, logo_path_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* sources = Child<QLabel>(&form, "Sources");
  ASSERT_NE(sources, nullptr);
  EXPECT_EQ(sources->text(), line);
  EXPECT_TRUE(sources->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(sources->textInteractionFlags(), Qt::NoTextInteraction);
  // Below the description, wholly on the panel, its text fitting its box.
  auto* description = Child<QLabel>(&form, "Description");
  EXPECT_GT(sources->geometry().top(), description->geometry().bottom());
  EXPECT_TRUE(sources->parentWidget()->rect().contains(sources->geometry()));
  // A longer text or a larger font would wrap into more lines than the box holds; this catches it.
  EXPECT_LE(sources->heightForWidth(sources->width()), sources->height());
  // Both within the box the description had, in a form of its old height.
  EXPECT_LE(sources->geometry().bottom(), 123 + 142 - 1);
  EXPECT_EQ(form.height(), 314);
  // The original paragraph stays as it is.
  EXPECT_FALSE(description->text().contains("MusicBrainz"));
}

TEST_F(InfoFormTest, DescriptionReadsTheSameUnderAnyCodePage) {
  const testing::LanguageScope russian("ru_RU");
  const QString under_locale = AboutDescription(kHost);
  // Windows-1252 has no Cyrillic letters, so a text converted through the code page would be
  // damaged here. under_locale is taken first as the yardstick.
  SetCodePageForTesting("windows-1252");
  EXPECT_EQ(AboutDescription(kHost), under_locale);
  SetCodePageForTesting("windows-1251");
  InfoForm form(nullptr, logo_path_);
  EXPECT_EQ(Child<QLabel>(&form, "Description")->text(), under_locale);
  EXPECT_EQ(under_locale.at(0), QChar(0x041F));  // П
  SetCodePageForTesting("");
}

TEST_F(InfoFormTest, TextsCannotBeEditedAndShowNoEditBackground) {
  InfoForm form(nullptr, logo_path_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const char* name : {"Title", "Description"}) {
    auto* text = Child<QLabel>(&form, name);
    ASSERT_NE(text, nullptr);
    const QString before = text->text();
    // An editable field would take the focus from the click and the letters from the keys; the
    // label keeps its text.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::keyClicks(text, "xyz");
    EXPECT_EQ(text->text(), before) << name;
    EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction) << name;
    // Filling would paint over the panel. The pixel read next, near the lower left corner, lies
    // clear of the centred text.
    EXPECT_FALSE(text->autoFillBackground()) << name;
    // The panel's grey shows through beside the letters.
    EXPECT_EQ(PixelOf(text, QPoint(1, text->height() - 2)),
              QColor(228, 228, 228))
        << name;
  }
}

TEST_F(InfoFormTest, LogoIsDrawnAtTheTopLeftOfItsBox) {
  InfoForm form(nullptr, logo_path_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(form.HasLogo());
  auto* box = Child<QWidget>(&form, "Logo");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->geometry(), QRect(3, 3, 90, 105));
  EXPECT_EQ(PixelOf(box, QPoint(0, 0)), QColor(200, 20, 40));
  // The last pixel of a 90 by 105 image is (89, 104). With both corners in the logo's colour the
  // picture is neither shifted nor cut off.
  EXPECT_EQ(PixelOf(box, QPoint(89, 104)), QColor(200, 20, 40));
}

TEST_F(InfoFormTest, MissingLogoLeavesTheBoxPlain) {
  // The path lies in the temporary folder but was never written, so there is nothing to load; the
  // form has to open and close all the same.
  InfoForm form(nullptr, dir_.filePath("none.png"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(form.HasLogo());
  auto* box = Child<QWidget>(&form, "Logo");
  EXPECT_EQ(PixelOf(box, QPoint(45, 50)), QColor(228, 228, 228));
  QTest::mouseClick(Child<QPushButton>(&form, "Ok"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(InfoFormTest, EachOpeningLoadsTheLogoAndClosingReleasesIt) {
  for (int opening = 0; opening < 3; ++opening) {
    InfoForm form(nullptr, logo_path_);
    form.show();
    EXPECT_TRUE(form.HasLogo()) << opening;
    // One way of closing per round: Ok, the window's close, Escape.
    if (opening == 0) {
      QTest::mouseClick(Child<QPushButton>(&form, "Ok"), Qt::LeftButton);
    } else if (opening == 1) {
      form.close();
    } else {
      QTest::keyClick(&form, Qt::Key_Escape);
    }
    EXPECT_FALSE(form.isVisible()) << opening;
    // The form object still exists here, so the logo is dropped by the closing and not by the
    // destructor.
    EXPECT_FALSE(form.HasLogo()) << opening;
  }
}

TEST_F(InfoFormTest, PartsSitWhereTheLayoutSays) {
  InfoForm form(nullptr, logo_path_);
  form.show();
  auto* ok = Child<QPushButton>(&form, "Ok");
  EXPECT_EQ(ok->geometry(), QRect(85, 6, 64, 22));
  auto* band = Child<QWidget>(&form, "ButtonBand");
  EXPECT_EQ(band->height(), 41);
  EXPECT_EQ(band->geometry().bottom(), form.rect().bottom());
  EXPECT_EQ(band->palette().color(QPalette::Window), QColor(168, 168, 168));
  auto* main = Child<QWidget>(&form, "MainPanel");
  EXPECT_EQ(main->palette().color(QPalette::Window), QColor(228, 228, 228));
  // bottom() is the last row inside, so adding 1 gives the first row of the band: no gap and no
  // overlap.
  EXPECT_EQ(main->geometry().bottom() + 1, band->geometry().top());
}

TEST(ShowInfoFormTest, OpensModallyUntilOk) {
  bool seen = false;
  // Armed first, because ShowInfoForm() blocks until the dialog is closed. The click ends it, and
  // seen proves that the modal widget was the right one.
  testing::WhenModal([&seen](QWidget* modal) {
    seen = modal->objectName() == "InfoForm";
    QTest::mouseClick(Child<QPushButton>(modal, "Ok"), Qt::LeftButton);
  });
  ShowInfoForm(nullptr);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace albumhound

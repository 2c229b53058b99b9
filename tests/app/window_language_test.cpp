// The window's language under the locales a user may have: English, the
// source language, unless there is a translation, which for Russian gives
// the window of the handheld.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>

#include "app/dialogs/comm_form.h"
#include "app/dialogs/info_form.h"
#include "app/dialogs/option_form.h"
#include "app/encoding_menu.h"
#include "dialogs/dialog_test_support.h"
#include "support/caption_room.h"
#include "support/language_scope.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

struct LanguageCase {
  const char* locale;
  // The translation in use; empty for English.
  const char* language;
  const char* artist;
  const char* album;
  std::array<const char*, 4> columns;
  const char* options;
  const char* about;
  const char* connection;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.locale; }

std::string CaseName(const ::testing::TestParamInfo<LanguageCase>& info) {
  return info.param.locale;
}

constexpr std::array<const char*, 4> kEnglishColumns = {
    "Artist / Album / Track", "No.", "Time", "Genre"};
const LanguageCase kEnglish{
    "en_US",         "",        "Artist",           "Album",
    kEnglishColumns, "Options", "About Albumhound", "Connection"};
const LanguageCase kGerman{
    "de_DE",         "",        "Artist",           "Album",
    kEnglishColumns, "Options", "About Albumhound", "Connection"};
const LanguageCase kRussian{"ru_RU",
                            "ru_RU",
                            "Артист",
                            "Альбом",
                            {"Артист / Альбом / Трек", "№", "Время", "Жанр"},
                            "Параметры",
                            "О программе Albumhound",
                            "Соединение"};

class WindowLanguageTest : public WindowTest,
                           public ::testing::WithParamInterface<LanguageCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    language_.emplace(GetParam().locale);
  }
  void TearDown() override {
    WindowTest::TearDown();
    language_.reset();
  }

  std::optional<LanguageScope> language_;
  Settings settings_;
};

TEST_P(WindowLanguageTest, CaptionsMenusAndTitlesAreInTheLocalesLanguage) {
  const LanguageCase& c = GetParam();
  EXPECT_EQ(language_->Language().Language(), QString::fromUtf8(c.language));
  MainWindow& w = Window();
  EXPECT_EQ(w.windowTitle().left(13), u"Albumhound v.");
  EXPECT_EQ(Find<QRadioButton>("ArtistRadio")->text(),
            QString::fromUtf8(c.artist));
  EXPECT_EQ(Find<QRadioButton>("AlbumRadio")->text(),
            QString::fromUtf8(c.album));
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(w.Model().headerData(column, Qt::Horizontal).toString(),
              QString::fromUtf8(c.columns[column]))
        << column;
  }
  EXPECT_EQ(Find<QPushButton>("OptionsButton")->toolTip(),
            QString::fromUtf8(c.options));
  EXPECT_EQ(Find<QPushButton>("InfoButton")->toolTip(),
            QString::fromUtf8(c.about));
  // The menus keep the handheld's English texts in every language.
  ASSERT_EQ(w.TreeMenu()->actions().size(), 1);
  EXPECT_EQ(w.TreeMenu()->actions()[0]->text(), u"Delete");
  EXPECT_EQ(w.Encodings()->actions()[kStartEncodingItem]->text(),
            u"Western European (ISO)");
  EXPECT_EQ(w.Encodings()->actions()[12]->text(), u"Cyrillic (Windows)");

  OptionForm options(
      settings_, [](const Settings&) {}, &w);
  EXPECT_EQ(options.windowTitle(), QString::fromUtf8(c.options));
  InfoForm about(&w);
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.about));
  EmptyPhoneBook phone_book;
  CountingDialUp dial_up;
  CommForm connection(phone_book, dial_up, &w);
  EXPECT_EQ(connection.windowTitle(), QString::fromUtf8(c.connection));
  // The dialogs' own captions are the handheld's in both languages.
  EXPECT_EQ(Child<QPushButton>(&options, "Ok")->text(), u"Ok");
  EXPECT_EQ(Child<QPushButton>(&connection, "Cancel")->text(), u"Cancel");
  EXPECT_NE(LabelWithText(&connection, QStringLiteral("Select Connection:")),
            nullptr);
}

// Qt's own texts (the standard buttons of message boxes, the file dialog)
// come in the program's language, never in one it has no translation for.
TEST_P(WindowLanguageTest, QtsOwnTextsFollowTheProgramsLanguage) {
  const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
  if (*GetParam().language == '\0') {
    EXPECT_EQ(yes, u"&Yes");
    return;
  }
  const QString qt_file =
      QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
          .filePath(QStringLiteral("qtbase_") +
                    QString::fromLatin1(GetParam().language).left(2) +
                    QStringLiteral(".qm"));
  if (!QFile::exists(qt_file)) {
    GTEST_SKIP() << "no " << qt_file.toStdString();
  }
  EXPECT_NE(yes, u"&Yes");
}

// Tahoma is missing on most systems; whatever face stands in for it, no
// caption of the window or of a dialog is cut in either language.
TEST_P(WindowLanguageTest, CaptionsFitTheirControls) {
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
  OptionForm options(
      settings_, [](const Settings&) {}, &w);
  EmptyPhoneBook phone_book;
  CountingDialUp dial_up;
  CommForm connection(phone_book, dial_up, &w);
  InfoForm about(&w);
  for (QWidget* dialog :
       {static_cast<QWidget*>(&options), static_cast<QWidget*>(&connection),
        static_cast<QWidget*>(&about)}) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  }
  QList<QWidget*> controls = {Find<QWidget>("ArtistRadio"),
                              Find<QWidget>("AlbumRadio")};
  for (QWidget* dialog :
       {static_cast<QWidget*>(&options), static_cast<QWidget*>(&connection)}) {
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      if (qobject_cast<QAbstractButton*>(control) ||
          qobject_cast<QLabel*>(control)) {
        controls.append(control);
      }
    }
  }
  for (QWidget* control : controls) {
    const CaptionRoom fit = RoomOf(control);
    EXPECT_LE(fit.text, fit.room)
        << control->objectName().toStdString() << " "
        << control->property("text").toString().toStdString();
  }
  // The about box's texts wrap: each is to be wholly inside its box.
  for (const char* name : {"Title", "Description", "Sources"}) {
    auto* text = Child<QLabel>(&about, name);
    EXPECT_LE(text->heightForWidth(text->width()), text->height()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, WindowLanguageTest,
                         ::testing::Values(kEnglish, kGerman, kRussian),
                         CaseName);

}  // namespace
}  // namespace albumhound::testing

/*
 * Drives the real option dialog with simulated clicks and keys, then checks what it shows, where
 * its controls sit and what it writes back. A test hands start settings to Open, finds controls by
 * object name, edits them and presses Ok or Cancel. Stored results are read from two places: the
 * settings object the dialog was given, which Ok overwrites in place, and a list that gains one
 * copy of the settings per call of the apply callback. Table-driven suites cover layout, stored
 * source values and the sorting of font families, and one test runs the modal entry point without
 * the fixture.
 */
#include "app/dialogs/option_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <vector>

#include "common/code_page.h"
#include "dialogs/dialog_test_support.h"
#include "support/caption_room.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::Child;

// Every field away from its default.
Settings Edited() {
  // A field left at its default could not show whether the dialog loaded it or merely kept its
  // initial state. A field added to Settings needs a line here too before the display and Cancel
  // tests can notice it.
  Settings s;
  s.Filter = true;
  s.MaxAlbumCheck = false;
  s.MaxAlbum = 35;
  s.DefaultConnect = false;
  s.Proxi = "proxy.example:3128";
  s.Port = "3128";
  s.User = "bob";
  s.Pass = "s3cret";
  s.Bypass = "*.local;<local>";
  s.Font = "";
  s.FontSize = 14;
  s.Bold = true;
  s.Source = SearchSource::kMusicBrainz;
  s.Contact = "bob@example.org";
  return s;
}

// A face the font database really has, so that it can be preset.
QString SomeFamily() {
  const QStringList families = QFontDatabase::families();
  // last() must not be called on an empty list, so a system without fonts gives a null name
  // instead.
  return families.isEmpty() ? QString() : families.last();
}

// Keeps the dialog together with the objects it works on. The form writes to settings_ and its
// callback appends to applied_, so form_ is declared last and is therefore destroyed first, while
// both still exist.
class OptionFormTest : public ::testing::Test {
 protected:
  // Copies start into settings_ before building the dialog, since the controls are filled from
  // settings_ and Ok writes back to that same object. A second call in one test replaces the
  // earlier dialog. A failed ASSERT leaves only this function, not the test that called it.
  void Open(const Settings& start) {
    settings_ = start;
    form_ = std::make_unique<OptionForm>(
        settings_, [this](const Settings& s) { applied_.push_back(s); });
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  template <typename Widget>
  Widget* Get(const char* name) {
    return Child<Widget>(form_.get(), name);
  }
  // Asks for the common base class of check boxes and push buttons, so one helper serves both. The
  // click lands in the middle of the control and has no effect while the control is disabled.
  void Click(const char* name) {
    QTest::mouseClick(Get<QAbstractButton>(name), Qt::LeftButton);
  }
  // Typed keys do not reach a greyed field, so it has to be enabled before new text can go in.
  // Typing, unlike setText(), is subject to a validator on the field, which lets a test see
  // characters being refused.
  void Retype(const char* name, const QString& text) {
    auto* edit = Get<QLineEdit>(name);
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  Settings settings_;
  // One copy per callback call, oldest first; the size shows whether Ok applied exactly once and
  // Cancel not at all.
  std::vector<Settings> applied_;
  std::unique_ptr<OptionForm> form_;
};

TEST_F(OptionFormTest, ShowsEveryField) {
  Settings start = Edited();
  // The picker can preselect only a face that is in the font database, so the name is taken from
  // there rather than made up.
  start.Font = SomeFamily().toUtf8();
  Open(start);
  EXPECT_EQ(form_->windowTitle(), "Options");
  EXPECT_TRUE(Get<QCheckBox>("Filtration")->isChecked());
  EXPECT_FALSE(Get<QCheckBox>("NoMore")->isChecked());
  EXPECT_FALSE(Get<QCheckBox>("DefaultConnection")->isChecked());
  EXPECT_TRUE(Get<QCheckBox>("Bold")->isChecked());
  EXPECT_EQ(Get<QLineEdit>("AlbumLimit")->text(), "35");
  EXPECT_EQ(Get<QLineEdit>("FontHeight")->text(), "14");
  EXPECT_EQ(Get<QLineEdit>("Proxi")->text(), "proxy.example:3128");
  EXPECT_EQ(Get<QLineEdit>("Port")->text(), "3128");
  EXPECT_EQ(Get<QLineEdit>("Username")->text(), "bob");
  EXPECT_EQ(Get<QLineEdit>("Password")->text(), "s3cret");
  EXPECT_EQ(Get<QPlainTextEdit>("Exceptions")->toPlainText(),
            "*.local;<local>");
  EXPECT_EQ(Get<QComboBox>("FontFace")->currentText(), SomeFamily());
  EXPECT_EQ(Get<QComboBox>("Source")->currentText(), "MusicBrainz");
  EXPECT_EQ(Get<QLineEdit>("Contact")->text(), "bob@example.org");
  EXPECT_TRUE(applied_.empty());
}

// A stored -7 appears as it is, although a minus sign cannot be typed into the limit: filling the
// field does not go through the digits-only rule that AlbumLimitTakesDigitsOnly checks.
TEST_F(OptionFormTest, NegativeNumbersAreShownWithTheirSign) {
  Settings start;
  start.MaxAlbum = -7;
  start.FontSize = 0;
  Open(start);
  EXPECT_EQ(Get<QLineEdit>("AlbumLimit")->text(), "-7");
  EXPECT_EQ(Get<QLineEdit>("FontHeight")->text(), "0");
}

// The mask has one character for each character of the password, so "s3cret" gives a display text
// of length 6. text() would return the real password, which is why displayText() is examined.
TEST_F(OptionFormTest, PasswordIsNeverShownInReadableForm) {
  Open(Edited());
  auto* password = Get<QLineEdit>("Password");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(password->displayText().contains("s3cret"));
  EXPECT_EQ(password->displayText().size(), 6);
}

// Settings hold bytes in the system code page while the widgets hold Unicode, so both directions
// are checked. The bytes C8 E2 E0 ED become four Cyrillic letters on opening and the same four
// bytes again on Ok, and U+043F is stored as the single byte EF. The code page is set before Open
// because the fields are converted while the dialog is being filled.
TEST_F(OptionFormTest, TextsGoThroughTheSystemCodePage) {
  SetCodePageForTesting("windows-1251");
  Settings start;
  start.DefaultConnect = false;
  start.User = "\xC8\xE2\xE0\xED";  // Иван in code page 1251
  Open(start);
  EXPECT_EQ(Get<QLineEdit>("Username")->text(),
            QString::fromUtf8("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"));
  // Typed text beyond ASCII is out of the test helpers' reach.
  Get<QLineEdit>("Proxi")->setText(QString::fromUtf8("\xD0\xBF"));  // п
  Click("Ok");
  EXPECT_EQ(settings_.User, QByteArray("\xC8\xE2\xE0\xED"));
  EXPECT_EQ(settings_.Proxi, QByteArray("\xEF"));
  SetCodePageForTesting("");
}

// One control and its expected rectangle as x, y, width and height. Positions count from the
// control's own parent: Proxi at y 12 lies in the group, which itself starts at y 72, so it
// appears 84 below the top of the group's parent.
struct PlaceCase {
  std::string name;
  const char* object;  // the control's name, or the label's text
  QRect place;         // in its parent's client area
  bool label = false;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure instead of the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class OptionFormPlaceTest : public OptionFormTest,
                            public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(OptionFormPlaceTest, ControlSitsWhereTheLayoutSays) {
  Open(Settings());
  const PlaceCase& c = GetParam();
  // A label is found by its caption, so rewording one breaks the lookup here as well; the other
  // controls are found by object name.
  QWidget* widget = c.label ? static_cast<QWidget*>(testing::LabelWithText(
                                  form_.get(), QString::fromLatin1(c.object)))
                            : Get<QWidget>(c.object);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), c.place);
}

// The proxy rows stack inside a group 160 high: Proxi spans y 12 to 27, Port 31 to 47, Username 50
// to 66, Password 68 to 84 and Exceptions 103 to 151. The suite compares exact rectangles and does
// not look for overlaps, so moving one row means checking its neighbours by hand.
INSTANTIATE_TEST_SUITE_P(
    Layout, OptionFormPlaceTest,
    ::testing::Values(
        PlaceCase{"Cancel", "Cancel", {16, 2, 64, 20}},
        PlaceCase{"Ok", "Ok", {155, 2, 64, 20}},
        PlaceCase{"AlbumsLabel", "Albums", {179, 37, 40, 14}, true},
        PlaceCase{"Filtration", "Filtration", {11, 32, 64, 22}},
        PlaceCase{"NoMore", "NoMore", {75, 32, 64, 22}},
        PlaceCase{"DefaultConnection", "DefaultConnection", {11, 51, 152, 22}},
        PlaceCase{"AlbumLimit", "AlbumLimit", {139, 34, 32, 18}},
        PlaceCase{"ProxyGroup", "ProxyGroup", {11, 72, 208, 160}},
        PlaceCase{"FontFace", "FontFace", {11, 3, 131, 22}},
        PlaceCase{"FontHeight", "FontHeight", {147, 3, 24, 22}},
        PlaceCase{"Bold", "Bold", {179, 3, 48, 22}},
        PlaceCase{"ProxiLabel", "Proxi:", {6, 12, 74, 15}, true},
        PlaceCase{"Proxi", "Proxi", {80, 12, 120, 16}},
        PlaceCase{"PortLabel", "Port:", {6, 31, 74, 16}, true},
        PlaceCase{"Port", "Port", {80, 31, 120, 17}},
        PlaceCase{"UsernameLabel", "Username:", {6, 50, 74, 15}, true},
        PlaceCase{"Username", "Username", {80, 50, 120, 17}},
        PlaceCase{"PasswordLabel", "Password:", {6, 68, 74, 15}, true},
        PlaceCase{"Password", "Password", {80, 68, 120, 17}},
        PlaceCase{"ExceptionsLabel",
                  "Exceptions (Separated by\";\"):",
                  {6, 86, 186, 14},
                  true},
        PlaceCase{"Exceptions", "Exceptions", {6, 103, 194, 49}},
        PlaceCase{"Source", "Source", {11, 236, 112, 22}},
        PlaceCase{"Contact", "Contact", {127, 236, 92, 22}}),
    testing::CaseName());

// The dialog's face is Tahoma, which most systems lack; whatever face stands
// in for it, no caption is cut.
TEST_F(OptionFormTest, CaptionsFitTheirControls) {
  Open(Settings());
  int measured = 0;
  for (QWidget* control : form_->findChildren<QWidget*>()) {
    // findChildren() walks the whole tree, so controls inside panels and the group are met too.
    // Buttons and labels both have a "text" property, which lets the failure message quote the
    // caption without knowing the type.
    if (!qobject_cast<QAbstractButton*>(control) &&
        !qobject_cast<QLabel*>(control)) {
      continue;
    }
    const testing::CaptionRoom fit = testing::RoomOf(control);
    EXPECT_LE(fit.text, fit.room)
        << control->metaObject()->className() << " "
        << control->property("text").toString().toStdString();
    ++measured;
  }
  // Filtration, No more, Default Connection Setting, Bold, Ok, Cancel and
  // the six labels.
  EXPECT_EQ(measured, 12);
}

// The closed list shows its current item in the field beside the arrow;
// every source's name must fit there.
TEST_F(OptionFormTest, EverySourceNameFitsTheClosedList) {
  Open(Settings());
  auto* source = Get<QComboBox>("Source");
  // QComboBox fills its own style option in a protected method, so one is built by hand. It has to
  // describe the closed list as not editable and framed, since a style may size the text field by
  // both.
  QStyleOptionComboBox option;
  option.initFrom(source);
  option.editable = false;
  option.frame = true;
  const QRect field = source->style()->subControlRect(
      QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, source);
  ASSERT_GT(source->count(), 1);
  for (int i = 0; i < source->count(); ++i) {
    EXPECT_LE(source->fontMetrics().horizontalAdvance(source->itemText(i)),
              field.width())
        << source->itemText(i).toStdString();
  }
}

TEST_F(OptionFormTest, PanelsHaveTheirColoursAndTheGroupHoldsTheProxyRows) {
  Open(Settings());
  EXPECT_EQ(Get<QWidget>("MainPanel")->palette().color(QPalette::Window),
            QColor(228, 228, 228));
  auto* band = Get<QWidget>("ButtonBand");
  EXPECT_EQ(band->palette().color(QPalette::Window), QColor(168, 168, 168));
  EXPECT_EQ(band->height(), 27);
  // QRect::bottom() is top plus height minus one, so a band 27 high in a dialog 296 high has to
  // cover rows 269 to 295.
  EXPECT_EQ(band->geometry().bottom(), form_->rect().bottom());
  auto* group = Get<QGroupBox>("ProxyGroup");
  EXPECT_TRUE(group->title().isEmpty());
  for (const char* name :
       {"Proxi", "Port", "Username", "Password", "Exceptions"}) {
    EXPECT_EQ(Get<QWidget>(name)->parentWidget(), group) << name;
  }
  auto* exceptions = Get<QPlainTextEdit>("Exceptions");
  EXPECT_EQ(exceptions->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(exceptions->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  // The source row is on the main panel below the group, wholly shown.
  auto* source = Get<QComboBox>("Source");
  QWidget* area = source->parentWidget();
  EXPECT_TRUE(area->isAncestorOf(group));
  // By the rectangles of the layout suite the group ends at 72 + 160 - 1 = 231 and the source
  // starts at 236, which leaves four free rows.
  EXPECT_GT(source->geometry().top(), group->geometry().bottom());
  EXPECT_TRUE(area->rect().contains(source->geometry()));
  EXPECT_TRUE(source->isVisible());
  EXPECT_FALSE(source->isEditable());
  QStringList items;
  for (int i = 0; i < source->count(); ++i) items.append(source->itemText(i));
  // The order matters as much as the names: other tests pick entries by index, 0 for the web
  // search and 1 for MusicBrainz.
  EXPECT_EQ(items, QStringList({"freedb web search", "MusicBrainz", "gnudb"}));

  // The contact sits beside the source, on the same row, wholly shown, and
  // says what it is for while empty.
  auto* contact = Get<QLineEdit>("Contact");
  EXPECT_EQ(contact->parentWidget(), area);
  EXPECT_EQ(contact->geometry().top(), source->geometry().top());
  // The source's last column is 11 + 112 - 1 = 122 and the contact starts at 127.
  EXPECT_GT(contact->geometry().left(), source->geometry().right());
  EXPECT_TRUE(area->rect().contains(contact->geometry()));
  EXPECT_TRUE(contact->isVisible());
  EXPECT_EQ(contact->placeholderText(), "Your e-mail");
  EXPECT_EQ(form_->size(), QSize(240, 296));
}

// stored is a plain int so that a case can hold a number outside the known sources. For 7 the list
// shows entry 0, and Ok then writes back the entry on show, so the stray number disappears from
// the settings even if the user touched nothing.
struct SourceCase {
  std::string name;
  int stored;             // Settings::Source when the dialog opens
  int shown;              // the drop-down's item
  SearchSource after_ok;  // Settings::Source after "Ok" without touching it
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class OptionFormSourceTest : public OptionFormTest,
                             public ::testing::WithParamInterface<SourceCase> {
};

TEST_P(OptionFormSourceTest, DropDownShowsTheSourceASearchWouldUse) {
  const SourceCase& c = GetParam();
  Settings start;
  start.Source = static_cast<SearchSource>(c.stored);
  Open(start);
  EXPECT_EQ(Get<QComboBox>("Source")->currentIndex(), c.shown);
  Click("Ok");
  EXPECT_EQ(settings_.Source, c.after_ok);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OptionFormSourceTest,
    ::testing::Values(SourceCase{"Freedb", 0, 0, SearchSource::kCdDatabase},
                      SourceCase{"MusicBrainz", 1, 1,
                                 SearchSource::kMusicBrainz},
                      // Garbled files: a search takes these for the CD
                      // database, and so does the dialog.
                      SourceCase{"Unknown", 7, 0, SearchSource::kCdDatabase},
                      SourceCase{"Negative", -1, 0, SearchSource::kCdDatabase}),
    testing::CaseName());

// Exceptions stays usable either way, so it is checked apart from the four. The first click covers
// the change from greyed to enabled and the second the way back, which the state at opening alone
// would not prove.
TEST_F(OptionFormTest, DefaultConnectionGreysTheFourProxyFields) {
  Settings start = Edited();
  start.DefaultConnect = true;
  Open(start);
  const char* proxy_fields[] = {"Proxi", "Port", "Username", "Password"};
  for (const char* name : proxy_fields) {
    EXPECT_FALSE(Get<QWidget>(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Get<QWidget>("Exceptions")->isEnabled());

  Click("DefaultConnection");  // at once, before "Ok"
  for (const char* name : proxy_fields) {
    EXPECT_TRUE(Get<QWidget>(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Get<QWidget>("Exceptions")->isEnabled());
  Click("DefaultConnection");
  for (const char* name : proxy_fields) {
    EXPECT_FALSE(Get<QWidget>(name)->isEnabled()) << name;
  }
}

// The 35 has to survive the greying, so that ticking the box again offers the old limit.
TEST_F(OptionFormTest, NoMoreUncheckedGreysTheLimitButKeepsItsValue) {
  Open(Edited());  // "No more" off
  auto* limit = Get<QLineEdit>("AlbumLimit");
  EXPECT_FALSE(limit->isEnabled());
  EXPECT_EQ(limit->text(), "35");
  Click("NoMore");
  EXPECT_TRUE(limit->isEnabled());
  Click("NoMore");
  EXPECT_FALSE(limit->isEnabled());
}

TEST_F(OptionFormTest, OkStoresEveryEditedField) {
  Settings start;
  // Fixes the starting entry: one Down key moves from entry 0 to entry 1, MusicBrainz, and would
  // land elsewhere from another start.
  start.Source = SearchSource::kCdDatabase;
  start.Contact = "";
  Open(start);
  const QString face = SomeFamily();
  Click("Filtration");
  Click("NoMore");
  // Switched off before the typing below, because the proxy fields are greyed and take no keys
  // while the default connection is on.
  Click("DefaultConnection");
  Click("Bold");
  Click("NoMore");  // on again, so the limit can be typed
  Retype("AlbumLimit", "50");
  Retype("FontHeight", "9");
  Retype("Proxi", "10.0.0.1");
  Retype("Port", "8080");
  Retype("Username", "alice smith");
  Retype("Password", "p@ss word");
  auto* exceptions = Get<QPlainTextEdit>("Exceptions");
  // Typed without clearing first, so the expected text is exact only because the box is empty with
  // default settings.
  QTest::keyClicks(exceptions, "*.lan;host");
  // On a list that is not editable, setCurrentText() selects the matching entry and does nothing
  // if there is none, so the face has to be a listed one.
  Get<QComboBox>("FontFace")->setCurrentText(face);
  auto* source = Get<QComboBox>("Source");
  source->setFocus();
  QTest::keyClick(source, Qt::Key_Down);
  ASSERT_EQ(source->currentText(), "MusicBrainz");
  Retype("Contact", "alice@example.org");
  Click("Ok");

  // Whole objects are compared, so a field that Settings gains later is held to its default here
  // until the test edits it.
  Settings expected;
  expected.Filter = true;
  expected.MaxAlbumCheck = true;
  expected.MaxAlbum = 50;
  expected.DefaultConnect = false;
  expected.Proxi = "10.0.0.1";
  expected.Port = "8080";
  expected.User = "alice smith";
  expected.Pass = "p@ss word";
  expected.Bypass = "*.lan;host";
  expected.Font = face.toUtf8();
  expected.FontSize = 9;
  expected.Bold = true;
  expected.Source = SearchSource::kMusicBrainz;
  expected.Contact = "alice@example.org";
  EXPECT_EQ(settings_, expected);
  // An ASSERT, because reading applied_[0] from an empty list would be out of range.
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0], expected);
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_FALSE(form_->isVisible());
}

// Numbers are read from the front of the text: "12px" is stored as 12 and an emptied limit as 0.
// Greyed proxy fields are stored like the rest, so host and password survive an Ok with the
// default connection on.
TEST_F(OptionFormTest, OkTakesTextsAsTheyStandWithoutLimits) {
  Settings start = Edited();
  start.DefaultConnect = true;  // proxy fields greyed, content kept
  start.MaxAlbumCheck = true;
  Open(start);
  Retype("AlbumLimit", "");
  Retype("FontHeight", "12px");
  Click("Ok");
  EXPECT_EQ(settings_.MaxAlbum, 0);
  EXPECT_EQ(settings_.FontSize, 12);
  EXPECT_EQ(settings_.Proxi, "proxy.example:3128");
  EXPECT_EQ(settings_.Pass, "s3cret");
}

// The Return key starts a new line, which is stored as a single line feed, not as a carriage
// return and line feed pair.
TEST_F(OptionFormTest, ExceptionsKeepTheirLineBreaks) {
  Open(Settings());
  auto* exceptions = Get<QPlainTextEdit>("Exceptions");
  QTest::keyClicks(exceptions, "a.lan;");
  QTest::keyClick(exceptions, Qt::Key_Return);
  QTest::keyClicks(exceptions, "b.lan");
  Click("Ok");
  EXPECT_EQ(settings_.Bypass, "a.lan;\nb.lan");
}

// Unlike the limit, the height field accepts letters. "big" has no leading digits and becomes 0,
// both in the settings and in the copy handed to the callback.
TEST_F(OptionFormTest, FontHeightOfLettersIsZero) {
  Open(Settings());
  Retype("FontHeight", "big");
  Click("Ok");
  EXPECT_EQ(settings_.FontSize, 0);
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0].FontSize, 0);
}

// Refused characters are dropped one by one as the keys arrive, so "a1-b2 3" leaves the digits 1,
// 2 and 3 instead of being rejected as a whole.
TEST_F(OptionFormTest, AlbumLimitTakesDigitsOnly) {
  Settings start;
  start.MaxAlbum = 0;
  Open(start);
  Retype("AlbumLimit", "a1-b2 3");
  EXPECT_EQ(Get<QLineEdit>("AlbumLimit")->text(), "123");
}

// No substitute is chosen for an absent face: index -1 means that nothing is selected, and a list
// that is not editable cannot carry the name as free text. Ok therefore replaces the stored name
// with an empty one.
TEST_F(OptionFormTest, MissingFaceLeavesThePickerEmptyAndOkStoresNoFace) {
  Settings start;
  start.Font = "No Such Face Anywhere";
  Open(start);
  auto* picker = Get<QComboBox>("FontFace");
  EXPECT_EQ(picker->currentIndex(), -1);
  EXPECT_TRUE(picker->currentText().isEmpty());
  EXPECT_FALSE(picker->isEditable());
  Click("Ok");
  EXPECT_TRUE(settings_.Font.isEmpty());
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_TRUE(applied_[0].Font.isEmpty());
}

TEST_F(OptionFormTest, FaceIsPresetByExactNameOnly) {
  const QString face = SomeFamily();
  ASSERT_FALSE(face.isEmpty());
  // Changes nothing but the case: "Arial" becomes "ARIAL", and a name already in capitals becomes
  // lower case. A name whose letters have no case comes out unchanged, is then found among the
  // families and skips the test.
  const QString other_case =
      face.toUpper() != face ? face.toUpper() : face.toLower();
  if (QFontDatabase::families().contains(other_case)) {
    GTEST_SKIP() << "both cases are installed";
  }
  Settings start;
  start.Font = other_case.toUtf8();
  Open(start);
  EXPECT_EQ(Get<QComboBox>("FontFace")->currentIndex(), -1);
}

TEST_F(OptionFormTest, PickerListsTheFontDatabaseOncePerFace) {
  Open(Settings());
  auto* picker = Get<QComboBox>("FontFace");
  QStringList listed;
  for (int i = 0; i < picker->count(); ++i) listed.append(picker->itemText(i));
  // Compares the order as well as the names. The check for an empty list follows because two empty
  // lists would be equal too.
  EXPECT_EQ(listed, PickerFamilies(QFontDatabase::families()));
  EXPECT_FALSE(listed.isEmpty());
  // removeDuplicates() returns how many entries it removed. It also edits the list, so it comes
  // last.
  EXPECT_EQ(listed.removeDuplicates(), 0);
}

TEST_F(OptionFormTest, CancelAfterEditingEveryFieldChangesNothing) {
  // A separate copy, since the dialog works on settings_ itself and a comparison with that object
  // alone could not reveal a change.
  const Settings start = Edited();
  Open(start);
  for (const char* name :
       {"Filtration", "NoMore", "DefaultConnection", "Bold"}) {
    Click(name);
  }
  for (const char* name : {"AlbumLimit", "FontHeight", "Proxi", "Port",
                           "Username", "Password", "Contact"}) {
    Retype(name, "9");
  }
  QTest::keyClicks(Get<QPlainTextEdit>("Exceptions"), "x");
  Get<QComboBox>("FontFace")->setCurrentIndex(0);
  Get<QComboBox>("Source")->setCurrentIndex(0);
  Click("Cancel");
  EXPECT_EQ(settings_, start);
  EXPECT_TRUE(applied_.empty());
  EXPECT_EQ(form_->result(), QDialog::Rejected);

  // A fresh dialog shows the old values.
  Open(settings_);
  EXPECT_EQ(Get<QLineEdit>("Proxi")->text(), "proxy.example:3128");
  EXPECT_EQ(Get<QLineEdit>("AlbumLimit")->text(), "35");
  EXPECT_FALSE(Get<QCheckBox>("NoMore")->isChecked());
  EXPECT_EQ(Get<QComboBox>("Source")->currentIndex(), 1);
  EXPECT_EQ(Get<QLineEdit>("Contact")->text(), "bob@example.org");
}

TEST_F(OptionFormTest, ClosingTheWindowIsCancel) {
  const Settings start = Edited();
  Open(start);
  Retype("Proxi", "changed");
  // QDialog answers Escape with reject(), the same path a Cancel takes, so the typed proxy has to
  // be dropped.
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(settings_, start);
  EXPECT_TRUE(applied_.empty());
}

TEST(ShowOptionFormTest, OpensModallyAndReportsOk) {
  Settings settings;
  int applied = 0;
  // The handler has to be set up before ShowOptionForm, which returns only once the dialog is
  // closed. It must also close the dialog itself, here with Ok, or the test would hang.
  testing::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), "OptionForm");
    auto* bold = Child<QCheckBox>(modal, "Bold");
    QTest::mouseClick(bold, Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(modal, "Ok"), Qt::LeftButton);
  });
  EXPECT_TRUE(ShowOptionForm(
      settings, [&applied](const Settings&) { ++applied; }, nullptr));
  EXPECT_TRUE(settings.Bold);
  EXPECT_EQ(applied, 1);

  testing::WhenModal([](QWidget* modal) {
    QTest::mouseClick(Child<QPushButton>(modal, "Cancel"), Qt::LeftButton);
  });
  // The second round reuses the settings and the counter, so a count above 1 would mean that
  // Cancel had called back.
  EXPECT_FALSE(ShowOptionForm(
      settings, [&applied](const Settings&) { ++applied; }, nullptr));
  EXPECT_EQ(applied, 1);
}

struct FamiliesCase {
  std::string name;
  QStringList families;
  QStringList offered;
};

void PrintTo(const FamiliesCase& c, std::ostream* os) { *os << c.name; }

class PickerFamiliesTest : public ::testing::TestWithParam<FamiliesCase> {};

TEST_P(PickerFamiliesTest, EachOnceSortedWithoutRegardToCase) {
  EXPECT_EQ(PickerFamilies(GetParam().families), GetParam().offered);
}

// Only exact repeats are dropped: of "sans", "Sans", "sans" one "sans" goes. The two spellings
// left are equal when case is ignored, and the capital one is expected first although the input
// began with the other, so the order of a tie does not follow the input.
INSTANTIATE_TEST_SUITE_P(
    Lists, PickerFamiliesTest,
    ::testing::Values(FamiliesCase{"Empty", {}, {}},
                      FamiliesCase{
                          "CaseIgnored",
                          {"verdana", "Arial", "courier", "Bitstream"},
                          {"Arial", "Bitstream", "courier", "verdana"}},
                      FamiliesCase{"Duplicates",
                                   {"Tahoma", "Arial", "Tahoma", "Arial"},
                                   {"Arial", "Tahoma"}},
                      FamiliesCase{"CaseVariantsBothKept",
                                   {"sans", "Sans", "sans"},
                                   {"Sans", "sans"}}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

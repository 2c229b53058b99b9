// The dialogs as the window opens them, and what it does about them at its
// close: the dial-up it started, the settings it could not save.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <optional>

#include "app/dialogs/comm_form.h"
#include "app/dialogs/info_form.h"
#include "app/dialogs/option_form.h"
#include "app/startup.h"
#include "common/code_page.h"
#include "platform/settings_location.h"
#include "support/fake_nmcli.h"
#include "support/test_server_process.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Looks a child up by object name and type, in nested children too. A non-fatal EXPECT is used
// because gtest's ASSERT macros need a function that returns void; it puts the missing name into
// the failure output.
template <typename Widget>
Widget* Child(QObject* parent, const char* name) {
  Widget* child = parent->findChild<Widget*>(QLatin1String(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Sends a real left click to the middle of the button. When the button opens a modal dialog, the
// call comes back only after that dialog has closed, so tests register their OnModal handler
// first.
void Click(QObject* parent, const char* name) {
  QTest::mouseClick(Child<QPushButton>(parent, name), Qt::LeftButton);
}

class WindowDialogsTest : public WindowTest {
 protected:
  // The base set-up comes first, then the two platform pointers are replaced, before any test body
  // calls Window().
  void SetUp() override {
    WindowTest::SetUp();
    nmcli_.SetListing("Office\nHome\n");
    // NetworkManager's, as the program has them, over the fake nmcli.
    phone_book_ = &nmcli_phone_book_;
    dial_up_ = &nmcli_dial_up_;
  }

  // A loopback port nothing listens on (until a test server takes it).
  static quint16 FreePort() {
    // Port 0 lets the system choose a free port. The probe stops listening when it goes out of
    // scope at the return, which leaves the number free for a server started later.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
  }

  // Tests call this before their first Window(), so the proxy setting is in place when the window
  // comes up.
  void ProxyOnPort(quint16 port) {
    WriteSettings({"Source=0", "DefaultConnect=0",
                   "Proxi=127.0.0.1:" + QByteArray::number(port),
                   "MaxAlbumCheck=1", "MaxAlbum=20"});
  }

  // Replaces whatever an earlier search left in the box and presses Return. The search runs inside
  // the key event, so callers can check status and tree as soon as this returns.
  void Search(const QString& words) {
    auto* box = Find<QComboBox>("SearchBox");
    box->setEditText(words);
    QTest::keyClick(box, Qt::Key_Return);
  }

  // Every message box that comes up during the test: its text noted, then
  // closed.
  void AnswerMessageBoxes() {
    // The timer belongs to scope_ and so stops with it. It repeats, so one call covers several
    // boxes, and it keeps firing inside the event loop that a modal box runs.
    auto* timer = new QTimer(scope_.get());
    QObject::connect(timer, &QTimer::timeout, [this] {
      // The cast leaves other modal widgets, such as the connection dialog, to their own handlers.
      if (auto* box =
              qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_.append(box->text());
        titles_.append(box->windowTitle());
        box->accept();
      }
    });
    timer->start(5);
  }

  // Picks `row` of the connection dialog's list as the user would.
  static void Pick(CommForm* form, int row) {
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list itself. Rows count from 0: with the listing "Office\nHome\n", row 1 is Home.
    auto* list = Child<QListWidget>(form, "Entries");
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }

  FakeNmcli nmcli_;
  NmcliPhoneBook nmcli_phone_book_;
  NmcliDialUp nmcli_dial_up_;
  QStringList messages_;
  QStringList titles_;
};

// Starts from a font face that is not installed, changes fields of several kinds, and checks both
// the stored settings and the live tree font with no restart in between.
TEST_F(WindowDialogsTest, OptionsOkStoresTheFieldsAndAppliesTheTreeFontAtOnce) {
  WriteSettings({"Font=NoSuchFaceAnywhere", "FontSize=11", "Bold=0"});
  MainWindow& w = Window();
  w.show();
  QString face;
  // A QPointer turns null when its object is deleted, which is how the test sees that the dialog
  // is gone after the click.
  QPointer<OptionForm> opened;
  OnModal<OptionForm>([&](OptionForm* form) {
    opened = form;
    EXPECT_EQ(form->parentWidget(), &w);
    EXPECT_TRUE(form->isModal());
    auto* faces = Child<QComboBox>(form, "FontFace");
    ASSERT_GT(faces->count(), 0);
    // The missing face leaves the picker empty.
    EXPECT_EQ(faces->currentIndex(), -1);
    // The last face is always a valid choice, as the count was just found to be above 0. Its name
    // is copied out because the form no longer exists when the settings are compared.
    faces->setCurrentIndex(faces->count() - 1);
    face = faces->currentText();
    Child<QLineEdit>(form, "FontHeight")->setText(QStringLiteral("17"));
    Child<QCheckBox>(form, "Bold")->setChecked(true);
    Child<QCheckBox>(form, "DefaultConnection")->setChecked(false);
    Child<QLineEdit>(form, "Proxi")->setText(QStringLiteral("proxy.lan:3128"));
    Child<QLineEdit>(form, "Password")->setText(QStringLiteral("s3cret"));
    Child<QPlainTextEdit>(form, "Exceptions")
        ->setPlainText(QStringLiteral("<local>;*.lan"));
    Click(form, "Ok");
  });
  Click(&w, "OptionsButton");
  EXPECT_TRUE(opened.isNull()) << "the dialog outlived its command";
  // An empty name would mean that the handler never got as far as choosing a face, and the
  // comparisons below would prove nothing.
  ASSERT_FALSE(face.isEmpty());

  EXPECT_EQ(state_.Settings.Font, ToAnsi(face));
  EXPECT_EQ(state_.Settings.FontSize, 17);
  EXPECT_TRUE(state_.Settings.Bold);
  EXPECT_FALSE(state_.Settings.DefaultConnect);
  EXPECT_EQ(state_.Settings.Proxi, QByteArray("proxy.lan:3128"));
  EXPECT_EQ(state_.Settings.Pass, QByteArray("s3cret"));
  EXPECT_EQ(state_.Settings.Bypass, QByteArray("<local>;*.lan"));
  // The height typed in the dialog is taken as pixels: "17" becomes FontSize 17 and a pixelSize of
  // 17, not a point size.
  const QFont tree_font = w.CatalogueView()->font();
  EXPECT_EQ(tree_font.family(), face);
  EXPECT_EQ(tree_font.pixelSize(), 17);
  EXPECT_TRUE(tree_font.bold());
}

// Opens the dialog twice. The first opening is edited and cancelled, which must change neither
// settings nor font; the second must read the settings afresh.
TEST_F(WindowDialogsTest, EachOptionsOpeningShowsTheCurrentSettings) {
  MainWindow& w = Window();
  w.show();
  state_.Settings.MaxAlbum = 321;
  state_.Settings.Proxi = "first:1";
  // A copy, so that later changes to state_ cannot alter what is compared against.
  const Settings before = state_.Settings;
  const QFont font_before = w.CatalogueView()->font();
  QString shown_limit;
  OnModal<OptionForm>([&](OptionForm* form) {
    shown_limit = Child<QLineEdit>(form, "AlbumLimit")->text();
    Child<QLineEdit>(form, "Proxi")->setText(QStringLiteral("changed:2"));
    Child<QLineEdit>(form, "FontHeight")->setText(QStringLiteral("30"));
    Click(form, "Cancel");
  });
  Click(&w, "OptionsButton");
  EXPECT_EQ(shown_limit, QStringLiteral("321"));
  EXPECT_EQ(state_.Settings.Proxi, before.Proxi);
  EXPECT_EQ(state_.Settings.FontSize, before.FontSize);
  EXPECT_EQ(w.CatalogueView()->font(), font_before);

  // Changed behind the dialog's back: the next one shows it, not the
  // cancelled edit.
  state_.Settings.Proxi = "second:3";
  QString shown_proxy;
  OnModal<OptionForm>([&](OptionForm* form) {
    shown_proxy = Child<QLineEdit>(form, "Proxi")->text();
    form->reject();
  });
  Click(&w, "OptionsButton");
  EXPECT_EQ(shown_proxy, QStringLiteral("second:3"));
}

TEST_F(WindowDialogsTest, FilterTickedDuringASearchActsFromTheNextOne) {
  // The page comes slowly, so that the options can be opened meanwhile.
  TestServerProcess server(
      TestServerScript(),
      {QStringLiteral("--block-size"), QStringLiteral("256"),
       QStringLiteral("--block-delay"), QStringLiteral("0.02")});
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  WriteSettings({"Source=0", "DefaultConnect=0",
                 "Proxi=" + server.ProxyAddress(), "Filter=0",
                 "MaxAlbumCheck=0"});
  MainWindow& w = Window();
  w.show();
  bool ticked = false;
  auto* timer = new QTimer(scope_.get());
  QObject::connect(timer, &QTimer::timeout, [&] {
    // The timer fires in the event loop that runs during the search, so the options open in the
    // middle of it. The flag is set before the click because the timer goes on firing while the
    // dialog is open and would otherwise open another.
    if (ticked || !w.IsSearching()) return;
    ticked = true;
    OnModal<OptionForm>([](OptionForm* form) {
      Child<QCheckBox>(form, "Filtration")->setChecked(true);
      Click(form, "Ok");
    });
    Click(&w, "OptionsButton");
  });
  timer->start(5);
  // Two of its three albums have the same track times.
  Search(QStringLiteral("echo twins"));
  // Without this, a search that finished too early would pass for one that had ignored the new
  // setting.
  ASSERT_TRUE(ticked);
  EXPECT_TRUE(state_.Settings.Filter);
  // The running search keeps the filter value it began with, so all three albums stay although the
  // setting is already on.
  EXPECT_EQ(w.Tree().CountAlbums(), 3);

  Search(QStringLiteral("echo twins"));
  // Of the two albums with equal track times one is now dropped: 3 - 1 = 2.
  EXPECT_EQ(w.Tree().CountAlbums(), 2);
}

TEST_F(WindowDialogsTest, InfoButtonOpensAFreshAboutDialogEachTime) {
  MainWindow& w = Window();
  w.show();
  QList<QPointer<InfoForm>> opened;
  for (int round = 0; round < 2; ++round) {
    // Registered anew in each round, as a handler serves one dialog.
    OnModal<InfoForm>([&](InfoForm* form) {
      opened.append(form);
      EXPECT_EQ(form->parentWidget(), &w);
      EXPECT_TRUE(form->isModal());
      EXPECT_TRUE(form->HasLogo());
      Click(form, "Ok");
    });
    Click(&w, "InfoButton");
  }
  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[0].isNull());
  EXPECT_TRUE(opened[1].isNull());
}

TEST_F(WindowDialogsTest, FailedFirstPageDialsThePickedEntryAndSearchesAgain) {
  // Nothing listens on this port yet, so the first fetch fails and brings up the connection
  // dialog.
  const quint16 port = FreePort();
  ProxyOnPort(port);
  MainWindow& w = Window();
  w.show();
  AnswerMessageBoxes();
  // Declared outside the handler so that the server outlives the dialog and is still there for the
  // second fetch.
  std::unique_ptr<TestServerProcess> server;
  QPointer<CommForm> opened;
  OnModal<CommForm>([&](CommForm* form) {
    opened = form;
    EXPECT_EQ(form->parentWidget(), &w);
    auto* list = Child<QListWidget>(form, "Entries");
    EXPECT_EQ(list->count(), 2);
    // The connection comes up: from now on the proxy answers.
    server = std::make_unique<TestServerProcess>(
        TestServerScript(),
        QStringList{QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(server->ok()) << server->error().toStdString();
    // Picks Home rather than the first entry, so the nmcli check below shows that the choice is
    // what gets dialled.
    Pick(form, 1);
    Click(form, "Ok");
  });
  Search(QStringLiteral("pink floyd"));

  EXPECT_TRUE(opened.isNull());
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Ok!")});
  EXPECT_EQ(titles_, QStringList{QApplication::applicationDisplayName()});
  EXPECT_TRUE(nmcli_.Calls().contains(NmcliUp("Home")));
  EXPECT_TRUE(state_.DialUpStarted);
  ASSERT_TRUE(server);
  EXPECT_FALSE(server->Requests().isEmpty());
  EXPECT_GT(w.Tree().CountAlbums(), 0);
  EXPECT_TRUE(Find<QLabel>("StatusLabel")
                  ->text()
                  .startsWith(QStringLiteral("Albums showed ")));

  // The entry brought up goes down with the program.
  w.close();
  // The close may return before nmcli has run, hence the wait. The four calls are the listing, the
  // query for active connections, Home up and Home down.
  EXPECT_TRUE(nmcli_.WaitForCalls(4).contains(NmcliDown("Home")));
}

TEST_F(WindowDialogsTest, ADialFollowedByACancelledDialogStillHangsUpAtClose) {
  // No server ever takes this port, so both searches fail on their first page and both offer the
  // dialog.
  ProxyOnPort(FreePort());
  MainWindow& w = Window();
  w.show();
  AnswerMessageBoxes();
  // With no row picked, Ok dials the first entry, Office.
  OnModal<CommForm>([](CommForm* form) { Click(form, "Ok"); });
  Search(QStringLiteral("pink floyd"));
  // Dialled, but the page still did not come.
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text(),
            QStringLiteral("Check Internet Connection"));
  EXPECT_TRUE(nmcli_.Calls().contains(NmcliUp("Office")));

  OnModal<CommForm>([](CommForm* form) { Click(form, "Cancel"); });
  Search(QStringLiteral("pink floyd"));
  // The cancelled dialog clears the flag although Office is still up. The hang-up at the close
  // therefore cannot depend on the flag alone.
  EXPECT_FALSE(state_.DialUpStarted);

  w.close();
  const QList<QStringList> calls = nmcli_.WaitForCalls(5);
  // Exactly one: the earlier connection is neither forgotten nor taken down twice.
  EXPECT_EQ(calls.count(NmcliDown("Office")), 1);
}

TEST_F(WindowDialogsTest, CloseWithoutADialOfItsOwnRunsNoNmcli) {
  // The flag alone, with nothing brought up by this program, ends nothing:
  // a connection the user started elsewhere stays up.
  state_.DialUpStarted = true;
  MainWindow& w = Window();
  w.show();
  EXPECT_TRUE(w.close());
  // The wait gives a late call time to show up; an immediate look could miss it.
  EXPECT_TRUE(nmcli_.WaitForCalls(1, 1000).isEmpty());
}

TEST_F(WindowDialogsTest, SettingsThatCannotBeSavedAreReportedOnceAtClose) {
  // A folder where the file should be: the save is refused.
  ASSERT_TRUE(QDir().mkdir(SettingsPath()));
  MainWindow& w = Window();
  w.show();
  AnswerMessageBoxes();
  QSignalSpy shut_down(&w, &MainWindow::ShutDown);
  // A failed save is reported but does not keep the window open.
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(shut_down.count(), 1);
  // Fatal, because the lines below index the first message and title.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("settings")))
      << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("Albumhound.ini")))
      << messages_[0].toStdString();
  EXPECT_EQ(titles_[0], w.windowTitle());
  // The folder is left as it was.
  EXPECT_TRUE(QFileInfo(SettingsPath()).isDir());

  // Closing the hidden window again must neither repeat the message nor send a second ShutDown.
  w.close();
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(shut_down.count(), 1);
}

TEST_F(WindowDialogsTest, SavedSettingsAtCloseShowNoMessage) {
  MainWindow& w = Window();
  w.show();
  // Installed although no box is expected: an unexpected one is then noted and closed instead of
  // blocking the close.
  AnswerMessageBoxes();
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_FALSE(ReadSettings().isEmpty());
}

TEST(SystemPlatformTest, APortableCopyKeepsEverythingBesideIt) {
  // Only a settings file beside the program makes a copy portable.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  QFile ini(QDir(folder).filePath(QStringLiteral("Albumhound.ini")));
  // Opening for writing creates the file, and it stays empty: its presence alone decides, not its
  // content.
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.close();
  SystemPlatform system(FileLocationsFor(folder));
  const AppPlatform platform = system.Platform();
  EXPECT_EQ(platform.settings_path,
            QDir(folder).filePath(QStringLiteral("Albumhound.ini")));
  EXPECT_EQ(platform.catalogue_folder, folder);
  EXPECT_EQ(platform.temp_folder, folder);
}

TEST(SystemPlatformTest, ProtectsWithTheKeyInTheKeyFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FileLocations places;
  // The test only names this folder and does not create it.
  places.key_folder = dir.filePath(QStringLiteral("keys"));
  SystemPlatform system(places);
  const AppPlatform platform = system.Platform();
  const std::optional<QByteArray> sealed = platform.protection.Protect("pw");
  ASSERT_TRUE(sealed);
  // A separate protection object on the same folder opens the sealed value, so the key must come
  // from the folder and not from the first object's memory.
  EXPECT_EQ(SodiumDataProtection(places.key_folder).Unprotect(*sealed),
            QByteArray("pw"));
  // Each call hands out the same objects, not fresh ones.
  const AppPlatform again = system.Platform();
  // Addresses are compared, since two separate objects could behave alike and hide a fresh copy.
  EXPECT_EQ(&again.protection, &platform.protection);
  EXPECT_EQ(&again.phone_book, &platform.phone_book);
  EXPECT_EQ(&again.dial_up, &platform.dial_up);
}

}  // namespace
}  // namespace albumhound::testing

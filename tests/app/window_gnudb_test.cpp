// The window's search with Source=2, against tools/test_server.py in its
// gnudb mode.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "app/dialogs/option_form.h"
#include "settings/settings.h"
#include "support/catalogue_trees.h"
#include "support/test_server_process.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Runs whole searches from the window against a local server process and judges them by the status
// line, the tree and the requests the server recorded. StartServer must come first in a test,
// since it starts that server, writes settings that point to it and shows the window. One test
// begins without an e-mail address, the other has the server answer with a notice.
class WindowGnudbTest : public SearchWindowTest {
 protected:
  void StartServer(const QByteArray& contact,
                   const QStringList& switches = {}) {
    server_ = std::make_unique<TestServerProcess>(TestServerScript(), switches);
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
    // The port is known only once the server runs, so the settings are written after it.
    WriteSettings(
        {"DefaultConnect=1", "MaxAlbumCheck=1", "MaxAlbum=20", "Source=2",
         "Contact=" + contact,
         "GnudbUrl=http://127.0.0.1:" + QByteArray::number(server_->port())});
    Window().show();
  }
};

TEST_F(WindowGnudbTest, WithoutAnAddressTheOptionsAskForOne) {
  StartServer("");
  bool asked = false;
  // Set up before the search, because the dialog is opened and answered while Search is still
  // running.
  OnModal<OptionForm>([&asked](OptionForm* form) {
    asked = true;
    QLineEdit* contact = form->findChild<QLineEdit*>(u"Contact"_s);
    contact->clear();
    QTest::keyClicks(contact, u"me@example.org"_s);
    QTest::mouseClick(form->findChild<QPushButton*>(u"Ok"_s), Qt::LeftButton);
  });
  Search(u"imago"_s);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Status(),
            u"gnudb answers only with your e-mail address: enter it in "
            "Options"_s);
  // Entering the address does not resume the refused search, so the two requests counted below
  // belong to the second one.
  EXPECT_TRUE(server_->Requests().isEmpty());
  EXPECT_FALSE(Window().IsSearching());

  // With the address given there, the search goes out.
  Search(u"imago"_s);
  EXPECT_EQ(Status(), u"Albums showed 1 of 3"_s);
  // The album's 8:20 is the sum of its tracks, 3:20 and 5:00.
  EXPECT_EQ(TreeLines(Window().Tree()),
            (QStringList{u"Imago"_s, u"  Imago|1999|8:20|Rock"_s,
                         u"    Sol|1|3:20|"_s, u"    Luna|2|5:00|"_s}));
  ASSERT_EQ(server_->Requests().size(), 2);
  EXPECT_TRUE(server_->Requests()[1].target.contains(
      "&hello=me%40example.org+localhost+Albumhound+"));
}

TEST_F(WindowGnudbTest, TheCountryNoticeIsShownInTheServicesWords) {
  StartServer("me@example.org", {u"--gnudb-notice"_s});
  // The sample holds one album, so a count of 1 at the end shows that the search neither cleared
  // the tree nor added to it.
  AddSample(Window().Tree());
  Search(u"imago"_s);
  EXPECT_EQ(Status(),
            u"gnudb: GnuDB is closed for Russia / In sympathy with the "
            "Ukrainian people"_s);
  // The catalogue is left as it was.
  EXPECT_EQ(Window().Tree().CountAlbums(), 1);
}

}  // namespace
}  // namespace albumhound::testing

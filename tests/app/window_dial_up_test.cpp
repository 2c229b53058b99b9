// The connection dialog as a search through the real window offers it, with
// NetworkManager played by the fake nmcli.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>

#include "app/dialogs/comm_form.h"
#include "platform/dial_up.h"
#include "platform/phone_book.h"
#include "support/fake_nmcli.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// The proxy of the settings: it takes each request and either drops it at
// once, so that no page arrives, or keeps it waiting without an answer.
class SilentProxy {
 public:
  explicit SilentProxy(bool hold) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this, hold] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        if (!hold) socket->abort();
      }
    });
    server_.listen(QHostAddress::LocalHost);
  }
  QByteArray Address() const {
    return "127.0.0.1:" + QByteArray::number(server_.serverPort());
  }
  int connections = 0;

 private:
  QTcpServer server_;
};

class WindowDialUpTest : public WindowTest {
 protected:
  void Open(const SilentProxy& proxy) {
    nmcli_.SetListing("Office\nHome\n");
    phone_book_ = &nmcli_phone_book_;
    dial_up_ = &nmcli_dial_up_;
    WriteSettings({"Source=0", "DefaultConnect=0", "Proxi=" + proxy.Address()});
    Window().show();
    // Every message box the dial-up shows is noted and closed.
    WatchMessages();
  }
  void WatchMessages() {
    OnModal<QMessageBox>([this](QMessageBox* box) {
      messages_.append(box->text());
      box->button(QMessageBox::Ok)->click();
      WatchMessages();
    });
  }
  // "Ok" in the connection dialog once it is up; `during` runs once nmcli
  // has been asked to bring Office up.
  void DialOffice(std::function<void()> during = {}) {
    OnModal<CommForm>([this, during](CommForm* form) {
      if (during) nmcli_.WhenCalled(NmcliUp("Office"), during);
      QTest::mouseClick(form->findChild<QPushButton*>("Ok"), Qt::LeftButton);
    });
  }

  FakeNmcli nmcli_;
  NmcliPhoneBook nmcli_phone_book_;
  NmcliDialUp nmcli_dial_up_;
  QStringList messages_;
};

struct EndCase {
  const char* name;
  std::function<void(MainWindow&)> end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WindowDialEndTest : public WindowDialUpTest,
                          public ::testing::WithParamInterface<EndCase> {};

// Cancel, Stop and closing the window while the dial waits all end the
// wait at once; the search tries no second fetch and nothing is told later.
TEST_P(WindowDialEndTest, EndsTheWaitAndTheSearch) {
  SilentProxy proxy(/*hold=*/false);
  Open(proxy);
  nmcli_.HoldUpUntilReleased();
  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);
  DialOffice([this] { GetParam().end(Window()); });
  Search(QStringLiteral("pink floyd"));

  EXPECT_EQ(Status(), QStringLiteral("Check Internet Connection"));
  EXPECT_EQ(proxy.connections, 1);
  EXPECT_FALSE(state_.DialUpStarted);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  nmcli_.Release();
  QTest::qWait(500);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(Status(), QStringLiteral("Check Internet Connection"));
  EXPECT_EQ(proxy.connections, 1);

  // The cancelled dial is not this program's to take down.
  Window().close();
  EXPECT_EQ(shut_down.count(), 1);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(
      nmcli_.WaitForCalls(4, 500),
      QList<QStringList>({kNmcliListing, kNmcliActive, NmcliUp("Office")}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowDialEndTest,
    ::testing::Values(
        EndCase{"CancelButton",
                [](MainWindow&) {
                  auto* form = qobject_cast<CommForm*>(
                      QApplication::activeModalWidget());
                  ASSERT_NE(form, nullptr);
                  QTest::mouseClick(form->findChild<QPushButton*>("Cancel"),
                                    Qt::LeftButton);
                }},
        EndCase{"Escape",
                [](MainWindow&) {
                  QWidget* form = QApplication::activeModalWidget();
                  ASSERT_NE(form, nullptr);
                  QTest::keyClick(form, Qt::Key_Escape);
                }},
        EndCase{"Stop", [](MainWindow& w) { w.StopCommand(); }},
        EndCase{"CloseTheWindow", [](MainWindow& w) { w.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowDialUpTest, AFailedDialIsToldAndNotRetried) {
  SilentProxy proxy(/*hold=*/false);
  Open(proxy);
  nmcli_.SetUpExitCode(4);
  DialOffice();
  Search(QStringLiteral("pink floyd"));
  EXPECT_EQ(messages_, QStringList({"Error starting Connection"}));
  EXPECT_EQ(Status(), QStringLiteral("Check Internet Connection"));
  EXPECT_EQ(proxy.connections, 1);
  EXPECT_FALSE(state_.DialUpStarted);
  Window().close();
  EXPECT_EQ(
      nmcli_.WaitForCalls(4, 500),
      QList<QStringList>({kNmcliListing, kNmcliActive, NmcliUp("Office")}));
}

struct DialCase {
  const char* name;
  QByteArray active;
  QList<QStringList> calls;  // with the close
};

void PrintTo(const DialCase& c, std::ostream* os) { *os << c.name; }

class WindowDialTest : public WindowDialUpTest,
                       public ::testing::WithParamInterface<DialCase> {};

// "Ok!" and a second fetch either way; only a connection this program
// brought up goes down at the close, never the user's own.
TEST_P(WindowDialTest, RetriesAndHangsUpOnlyWhatItBroughtUp) {
  SilentProxy proxy(/*hold=*/false);
  Open(proxy);
  nmcli_.SetActive(GetParam().active);
  DialOffice();
  Search(QStringLiteral("pink floyd"));
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
  EXPECT_TRUE(state_.DialUpStarted);
  EXPECT_EQ(proxy.connections, 2);
  EXPECT_EQ(Status(), QStringLiteral("Check Internet Connection"));
  Window().close();
  const QList<QStringList>& calls = GetParam().calls;
  EXPECT_EQ(nmcli_.WaitForCalls(int(calls.size()) + 1, 1000), calls);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, WindowDialTest,
    ::testing::Values(DialCase{"NotActive",
                               "Home\n",
                               {kNmcliListing, kNmcliActive, NmcliUp("Office"),
                                NmcliDown("Office")}},
                      DialCase{"AlreadyActive",
                               "Home\nOffice\n",
                               {kNmcliListing, kNmcliActive}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowDialUpTest, StopBeforeTheFirstPageIsStoppedWithoutTheDialog) {
  SilentProxy proxy(/*hold=*/true);
  Open(proxy);
  bool dialog_shown = false;
  OnModal<CommForm>([&dialog_shown](CommForm* form) {
    dialog_shown = true;
    form->reject();
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (proxy.connections == 0) return;
    poll.stop();
    QTest::keyClick(Find<QComboBox>("SearchBox")->lineEdit(), Qt::Key_Escape);
  });
  poll.start(10);
  Search(QStringLiteral("pink floyd"));
  EXPECT_EQ(Status(), QStringLiteral("Stopped"));
  EXPECT_FALSE(dialog_shown);
  EXPECT_TRUE(nmcli_.Calls().isEmpty());
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
}

}  // namespace
}  // namespace albumhound::testing

/*
 * Drives CommForm, the dialog that lists the phone book and dials the picked entry, with a fake
 * nmcli behind NmcliPhoneBook and NmcliDialUp. Opening a form runs the show call; Ok runs a dial
 * and keeps turning events until it ends, then the form reports through the message callback,
 * closes and answers DialUpStarted(). The tests read that answer, the messages and the nmcli
 * calls. Since a click on Ok blocks until the dial has ended, whatever is to happen during the
 * wait has to be set up beforehand with a timer, WhenCalled() or WhenModal().
 */
#include "app/dialogs/comm_form.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/dialog_test_support.h"
#include "support/fake_nmcli.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::Child;

// The phone book and the check before a dial differ just by --active, so whole argument lists are
// compared to tell them apart.
const QStringList kShow = {"-t", "-f", "NAME", "connection", "show"};
const QStringList kActive = {"-t",         "-f",   "NAME",
                             "connection", "show", "--active"};

QStringList Up(const QString& entry) {
  return {"connection", "up", "id", entry};
}

// Counts its paint events, to show that windows repaint during a wait.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::white);
  }
};

// Members are destroyed in reverse order, so the fake goes last. Phone book and dialler also
// outlive the forms, which are locals of the test bodies and work on both; messages_ and parents_
// are filled through a callback that holds this.
class CommFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is nmcli's escaped output, as the program would print it: Home \"2\" stands for Home
    // "2", and VPN\: \\work for VPN: \work. A test that wants another listing has to set it before
    // the form is made.
    nmcli_.SetListing("Office\nHome \\\"2\\\"\nVPN\\: \\\\work\n");
  }

  // Messages are recorded instead of shown.
  std::unique_ptr<CommForm> MakeForm() {
    auto form = std::make_unique<CommForm>(
        phone_book_, dial_up_, nullptr,
        [this](QWidget* parent, const QString& text) {
          messages_.append(text);
          parents_.append(parent);
        });
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }

  // The click is handled before this returns, so for Ok the whole dial runs inside the call.
  static void Click(QWidget* form, const char* name) {
    QTest::mouseClick(Child<QPushButton>(form, name), Qt::LeftButton);
  }

  // Item views take mouse input on their viewport, and visualItemRect() is in viewport
  // coordinates, so the click goes there and not to the list widget.
  static void Pick(QWidget* form, int row) {
    auto* list = Child<QListWidget>(form, "Entries");
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }

  testing::FakeNmcli nmcli_;
  NmcliPhoneBook phone_book_;
  NmcliDialUp dial_up_;
  QStringList messages_;
  QList<QWidget*> parents_;
};

TEST_F(CommFormTest, ListsThePhoneBookUnsortedWithNothingPicked) {
  auto form = MakeForm();
  EXPECT_EQ(form->windowTitle(), "Connection");
  auto* list = Child<QListWidget>(form.get(), "Entries");
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown.append(list->item(i)->text());
  EXPECT_EQ(shown, QStringList({"Office", "Home \"2\"", "VPN: \\work"}));
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(list->currentRow(), -1);
  // Opening the dialog reads the names alone; the active list is first asked for by Ok.
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow}));
}

TEST_F(CommFormTest, PartsSitWhereTheLayoutSays) {
  auto form = MakeForm();
  auto* top = Child<QWidget>(form.get(), "TopBand");
  auto* bottom = Child<QWidget>(form.get(), "ButtonBand");
  auto* list = Child<QWidget>(form.get(), "Entries");
  EXPECT_EQ(top->geometry().top(), 0);
  EXPECT_EQ(top->height(), 28);
  EXPECT_EQ(bottom->height(), 27);
  // QRect::bottom() is top + height - 1, the last row inside, so equal bottoms mean that the band
  // ends flush with the form. The list gets what the bands leave: from y = 28, the form's height
  // less 55.
  EXPECT_EQ(bottom->geometry().bottom(), form->rect().bottom());
  EXPECT_EQ(list->geometry(),
            QRect(0, 28, form->width(), form->height() - 28 - 27));
  EXPECT_EQ(top->palette().color(QPalette::Window), QColor(228, 228, 228));
  EXPECT_EQ(bottom->palette().color(QPalette::Window), QColor(168, 168, 168));
  QLabel* caption = testing::LabelWithText(form.get(), "Select Connection:");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->geometry(), QRect(11, 3, 208, 16));
  EXPECT_EQ(caption->font().pixelSize(), 14);
  // geometry() is relative to the parent widget, hence the small y for a button at the foot of the
  // form. The right edge, 155 + 64 = 219, matches that of the caption, 11 + 208.
  EXPECT_EQ(Child<QWidget>(form.get(), "Ok")->geometry(),
            QRect(155, 1, 64, 20));
  EXPECT_EQ(Child<QWidget>(form.get(), "Cancel")->geometry(),
            QRect(11, 1, 64, 20));
}

// With no row picked the first one is dialled. The calls come in this order because the dialler
// checks the active list before it brings anything up.
TEST_F(CommFormTest, OkWithoutAPickDialsTheFirstEntry) {
  auto form = MakeForm();
  Click(form.get(), "Ok");
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow, kActive, Up("Office")}));
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
  EXPECT_EQ(parents_, QList<QWidget*>({form.get()}));
  EXPECT_TRUE(form->DialUpStarted());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(CommFormTest, OkDialsTheEntryPickedLast) {
  auto form = MakeForm();
  Pick(form.get(), 2);
  Pick(form.get(), 1);
  Click(form.get(), "Ok");
  EXPECT_EQ(nmcli_.Calls(),
            QList<QStringList>({kShow, kActive, Up("Home \"2\"")}));
  EXPECT_TRUE(form->DialUpStarted());
}

TEST_F(CommFormTest, EmptyPhoneBookDialsAnEmptyName) {
  nmcli_.SetListing("");
  auto form = MakeForm();
  EXPECT_EQ(Child<QListWidget>(form.get(), "Entries")->count(), 0);
  Click(form.get(), "Ok");
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow, kActive, Up("")}));
  EXPECT_TRUE(form->DialUpStarted());
}

struct FailedDialCase {
  const char* name;
  std::function<void(testing::FakeNmcli&)> fail;
};

void PrintTo(const FailedDialCase& c, std::ostream* os) { *os << c.name; }

class CommFormFailureTest
    : public CommFormTest,
      public ::testing::WithParamInterface<FailedDialCase> {};

// A dial that did not work is told so and is no reason to fetch again.
TEST_P(CommFormFailureTest, IsToldAndDoesNotCount) {
  auto form = MakeForm();
  // Done after the form has its listing, since a missing or failing nmcli would spoil that too.
  GetParam().fail(nmcli_);
  Click(form.get(), "Ok");
  EXPECT_EQ(messages_, QStringList({"Error starting Connection"}));
  EXPECT_FALSE(form->DialUpStarted());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(dial_up_.StartedEntries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CommFormFailureTest,
    ::testing::Values(
        FailedDialCase{"NoNmcli",
                       [](testing::FakeNmcli& n) { n.MakeMissing(); }},
        FailedDialCase{"UpExitsFour",
                       [](testing::FakeNmcli& n) { n.SetUpExitCode(4); }},
        FailedDialCase{"UpCrashes", [](testing::FakeNmcli& n) { n.CrashUp(); }},
        FailedDialCase{"NetworkManagerDown",
                       [](testing::FakeNmcli& n) { n.SetExitCode(8); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The network is there: the search may try again, but the connection stays
// the user's and is not taken down at the end.
TEST_F(CommFormTest, AnActiveConnectionIsOkWithoutDialling) {
  nmcli_.SetActive("Wired\nOffice\n");
  auto form = MakeForm();
  Click(form.get(), "Ok");
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
  // DialUpStarted() says that the network can be used, StartedEntries() what HangUp() has to end;
  // here the two part.
  EXPECT_TRUE(form->DialUpStarted());
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow, kActive}));
  EXPECT_TRUE(dial_up_.StartedEntries().isEmpty());
}

TEST_F(CommFormTest, CancelDialsNothing) {
  auto form = MakeForm();
  Pick(form.get(), 0);
  Click(form.get(), "Cancel");
  EXPECT_FALSE(form->DialUpStarted());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(nmcli_.WaitForCalls(2, 300), QList<QStringList>({kShow}));
}

TEST_F(CommFormTest, SlowDialKeepsTheWindowsAliveAndCountsOnlyAfterIt) {
  auto form = MakeForm();
  nmcli_.HoldUpUntilReleased();
  PaintCounter other;
  other.resize(50, 50);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

  int ticks = 0;
  // These start at values that fail the checks below, so a timer that never reached tick 15 cannot
  // pass unnoticed.
  int paints_at_release = -1;
  bool counted_during_wait = true;
  bool visible_during_wait = false;
  QTimer during;
  during.setInterval(20);
  // Runs inside the wait of the outer click, so it ticks only if the form keeps turning events.
  QObject::connect(&during, &QTimer::timeout, [&] {
    ++ticks;
    if (ticks == 3) {
      // A second "Ok" while the first one waits dials nothing more.
      Click(form.get(), "Ok");
    }
    other.update();
    // About 300 ms in (15 ticks of 20 ms) the state is sampled, and only then is up let go, so the
    // samples belong to the wait.
    if (ticks == 15) {
      counted_during_wait = form->DialUpStarted();
      visible_during_wait = form->isVisible();
      paints_at_release = other.paints;
      nmcli_.Release();
    }
  });
  const int paints_before = other.paints;
  during.start();
  QElapsedTimer waited;
  waited.start();
  Click(form.get(), "Ok");  // returns only once the dial has ended
  during.stop();

  EXPECT_GE(ticks, 15);
  EXPECT_FALSE(counted_during_wait);
  EXPECT_TRUE(visible_during_wait);
  EXPECT_GT(paints_at_release, paints_before);
  EXPECT_TRUE(form->DialUpStarted());
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow, kActive, Up("Office")}));
  EXPECT_LT(waited.elapsed(), 15000);
}

TEST_F(CommFormTest, QuittingDuringTheWaitIsCancel) {
  auto form = MakeForm();
  nmcli_.HoldUpUntilReleased();
  // Queued so that the click happens inside exec(). The exit is held back until up is running, and
  // then ends the form's nested wait together with exec() itself.
  QTimer::singleShot(0, [&] {
    // exit(), not quit(): quit() closes the windows first, which is a
    // Cancel of the dialog.
    nmcli_.WhenCalled(Up("Office"), [] { QCoreApplication::exit(0); });
    Click(form.get(), "Ok");
  });
  // One quit only, and none left over to end the waits of later tests.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::exec();
  QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
  QApplication::setQuitOnLastWindowClosed(true);
  EXPECT_EQ(messages_, QStringList({"Cancel"}));
  // Nothing was brought up that a retry could use.
  EXPECT_FALSE(form->DialUpStarted());
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow, kActive, Up("Office")}));
  // The dial was given up, not left to run on.
  EXPECT_NE(dial_up_.ExitCode(), kStillActive);
  nmcli_.Release();
  // Gives a late end of the released process time to be recorded, which must not happen.
  QTest::qWait(300);
  EXPECT_TRUE(dial_up_.StartedEntries().isEmpty());
}

struct CancelCase {
  const char* name;
  std::function<void(CommForm&)> cancel;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CommFormCancelTest : public CommFormTest,
                           public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CommFormCancelTest, DuringTheWaitEndsItAndTheDial) {
  CommForm form(
      phone_book_, dial_up_, nullptr,
      [this](QWidget*, const QString& text) { messages_.append(text); });
  nmcli_.HoldUpUntilReleased();
  // Armed before Run(), which blocks. Inside, the cancelling is likewise hooked to the up call
  // before Ok is clicked, so it strikes in the middle of the dial.
  testing::WhenModal([&](QWidget* modal) {
    nmcli_.WhenCalled(Up("Office"), [&] { GetParam().cancel(form); });
    Click(modal, "Ok");
  });
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(form.Run());
  // Well before the fake nmcli would end by itself.
  EXPECT_LT(waited.elapsed(), 10000);
  EXPECT_FALSE(form.isVisible());
  EXPECT_NE(dial_up_.ExitCode(), kStillActive);
  // Nor does an "Ok!" come later, nor a record of the let-go dial.
  nmcli_.Release();
  QTest::qWait(300);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_TRUE(dial_up_.StartedEntries().isEmpty());
  // The abandoned dial gets no down call either, as it was not recorded as started.
  EXPECT_EQ(nmcli_.Calls(), QList<QStringList>({kShow, kActive, Up("Office")}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CommFormCancelTest,
    ::testing::Values(
        CancelCase{"CancelButton",
                   [](CommForm& form) {
                     QTest::mouseClick(Child<QPushButton>(&form, "Cancel"),
                                       Qt::LeftButton);
                   }},
        CancelCase{
            "Escape",
            [](CommForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        CancelCase{"WindowClosed", [](CommForm& form) { form.close(); }},
        CancelCase{"CalledOff", [](CommForm& form) { form.Cancel(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommFormTest, RunShowsTheDialogModallyAndReturnsDialUpStarted) {
  CommForm form(
      phone_book_, dial_up_, nullptr,
      [this](QWidget*, const QString& text) { messages_.append(text); });
  testing::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), "CommForm");
    Click(modal, "Ok");
  });
  EXPECT_TRUE(form.Run());
  EXPECT_EQ(messages_, QStringList({"Ok!"}));

  // Run() starts again from not started.
  testing::WhenModal([](QWidget* modal) { Click(modal, "Cancel"); });
  // The first run left DialUpStarted() true; the cancelled second one has to come back false.
  EXPECT_FALSE(form.Run());
}

TEST_F(CommFormTest, MessagesComeInABoxTitledWithTheApplication) {
  // No callback is given, so the form falls back on a real message box.
  CommForm form(phone_book_, dial_up_);
  form.show();
  QString title;
  QString text;
  // The form is shown without being modal, so the first modal widget WhenModal() finds is the box.
  // The timer arms it from within the wait, and the box has to be closed here or Click() would not
  // return.
  QTimer::singleShot(0, [&] {
    testing::WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      box->button(QMessageBox::Ok)->click();
    });
  });
  Click(&form, "Ok");
  EXPECT_EQ(title, "Albumhound under test");
  EXPECT_EQ(text, "Ok!");
  EXPECT_TRUE(form.DialUpStarted());
}

TEST_F(CommFormTest, OpenerBuildsAFreshDialogEachTime) {
  CommFormOpener opener(
      phone_book_, dial_up_, nullptr,
      [this](QWidget*, const QString& text) { messages_.append(text); });
  EXPECT_FALSE(opener.DialUpStarted());
  testing::WhenModal([](QWidget* modal) { Click(modal, "Ok"); });
  EXPECT_TRUE(opener.Run());
  EXPECT_TRUE(opener.DialUpStarted());

  // Changed between two runs: a dialog built anew reads the phone book again and shows Mobile.
  nmcli_.SetListing("Mobile\n");
  QStringList listed;
  testing::WhenModal([&listed](QWidget* modal) {
    auto* list = Child<QListWidget>(modal, "Entries");
    for (int i = 0; i < list->count(); ++i)
      listed.append(list->item(i)->text());
    Click(modal, "Cancel");
  });
  EXPECT_FALSE(opener.Run());
  EXPECT_FALSE(opener.DialUpStarted());
  EXPECT_EQ(listed, QStringList({"Mobile"}));
  EXPECT_EQ(nmcli_.Calls(),
            QList<QStringList>({kShow, kActive, Up("Office"), kShow}));
}

TEST_F(CommFormTest, HangUpEndsTheEntryDialledFromTheDialog) {
  auto form = MakeForm();
  Pick(form.get(), 2);
  Click(form.get(), "Ok");
  // The dial is ended through the shared dialler, not the form, and under the unescaped name it
  // was started with.
  dial_up_.HangUp();
  EXPECT_EQ(nmcli_.WaitForCalls(4),
            QList<QStringList>({kShow,
                                kActive,
                                Up("VPN: \\work"),
                                {"connection", "down", "id", "VPN: \\work"}}));
}

}  // namespace
}  // namespace albumhound

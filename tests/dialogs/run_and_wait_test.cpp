/*
 * Checks how waiting for a dial-up program ends, with a fake whose process state is held in plain
 * fields. Run blocks in an event loop, so a change during the wait is scheduled with a timer
 * beforehand; the wait learns of an end from the Ended signal or by polling the exit code.
 * Outcomes are read from the returned WaitEnd, the recorded messages and the fake's counters. The
 * last test checks the program call made by the connection form.
 */
#include "app/dialogs/run_and_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/dialogs/comm_form.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

// A dial-up that ends when the test says so, counting how often it is asked.
class FakeDialUp final : public DialUp {
 public:
  bool Start(const QString& program, const QString& parameters,
             const QString& folder) override {
    starts.append({program, parameters, folder});
    return startable;
  }
  int ExitCode() const override {
    ++exit_code_reads;
    return running ? kStillActive : exit_code;
  }
  // Gives code 1 only to a process still running, so one that has already ended keeps its own
  // code. Ended is not emitted.
  void Abandon() override {
    ++abandons;
    if (running) exit_code = 1;
    running = false;
  }
  void HangUp() override {}

  // The state changes before the signal goes out, because a listener reading ExitCode() at once
  // would otherwise still get kStillActive.
  void End(int code) {
    exit_code = code;
    running = false;
    emit Ended();
  }

  bool startable = true;
  bool running = true;
  int exit_code = 0;
  mutable int exit_code_reads = 0;
  int abandons = 0;
  QList<QStringList> starts;
};

struct ListedBook final : PhoneBook {
  QStringList Entries() override { return {"Office", "Home"}; }
};

class RunAndWaitTest : public ::testing::Test {
 protected:
  // Passes cancel_ by address, so that a timer can trip it while this call blocks.
  WaitEnd Run() {
    return RunAndWait(
        dial_up_, "prog", "-x", nullptr,
        [this](QWidget*, const QString& text) { messages_.append(text); },
        &cancel_);
  }

  FakeDialUp dial_up_;
  WaitCancel cancel_;
  QStringList messages_;
};

TEST_F(RunAndWaitTest, WaitsAsleepUntilTheProcessEnds) {
  // Ends between two polls.
  QTimer::singleShot(kExitCodePollMs * 5 / 2, [this] { dial_up_.End(0); });
  EXPECT_EQ(Run(), WaitEnd::kEnded);
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
  EXPECT_FALSE(dial_up_.running);
  // A few polls, not a spinning loop.
  EXPECT_LE(dial_up_.exit_code_reads, 8);
}

TEST_F(RunAndWaitTest, TimerFindsAnEndNobodyAnnounced) {
  // Clears the flag without emitting Ended, so that polling alone can find the end.
  QTimer::singleShot(kExitCodePollMs / 2, [this] { dial_up_.running = false; });
  EXPECT_EQ(Run(), WaitEnd::kEnded);
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
}

struct ExitCase {
  const char* name;
  int exit_code;
  WaitEnd end;
  QString message;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class RunAndWaitExitTest : public RunAndWaitTest,
                           public ::testing::WithParamInterface<ExitCase> {};

// Only a dial that worked is told as one.
TEST_P(RunAndWaitExitTest, TellsWhatTheExitCodeSays) {
  QTimer::singleShot(kExitCodePollMs / 2,
                     [this] { dial_up_.End(GetParam().exit_code); });
  EXPECT_EQ(Run(), GetParam().end);
  EXPECT_EQ(messages_, QStringList({GetParam().message}));
  EXPECT_EQ(dial_up_.abandons, 0);
}

// Zero alone counts as success; a negative code fails like a positive one.
INSTANTIATE_TEST_SUITE_P(
    Codes, RunAndWaitExitTest,
    ::testing::Values(
        ExitCase{"Zero", 0, WaitEnd::kEnded, "Ok!"},
        ExitCase{"One", 1, WaitEnd::kFailed, "Error starting Connection"},
        ExitCase{"Four", 4, WaitEnd::kFailed, "Error starting Connection"},
        ExitCase{"Negative", -1, WaitEnd::kFailed,
                 "Error starting Connection"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunAndWaitTest, CancelEndsTheWaitAndAbandonsTheDial) {
  // Without the cancel, the dial would end (and be told) only much later.
  QTimer::singleShot(kExitCodePollMs / 4, [this] { cancel_.Cancel(); });
  QTimer::singleShot(5000, [this] {
    if (dial_up_.running) dial_up_.End(0);
  });
  EXPECT_EQ(Run(), WaitEnd::kCancelled);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(dial_up_.abandons, 1);
  EXPECT_FALSE(dial_up_.running);
  // Lets another poll interval pass, to catch a timer that outlived the cancel and reports late.
  QTest::qWait(kExitCodePollMs);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(RunAndWaitTest, CancelledBeforeTheStartDialsNothing) {
  // A cancel made before the call is remembered, so Start is never reached.
  cancel_.Cancel();
  EXPECT_EQ(Run(), WaitEnd::kCancelled);
  EXPECT_TRUE(dial_up_.starts.isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(RunAndWaitTest, ProgramThatDoesNotStartIsTold) {
  dial_up_.startable = false;
  EXPECT_EQ(Run(), WaitEnd::kNotStarted);
  EXPECT_EQ(messages_, QStringList({"Error starting Connection"}));
  EXPECT_EQ(dial_up_.exit_code_reads, 0);
}

TEST_F(RunAndWaitTest, ProgramAlreadyEndedNeedsNoWait) {
  // The process is over before the wait begins, so no Ended will come and the exit code has to be
  // read.
  dial_up_.running = false;
  EXPECT_EQ(Run(), WaitEnd::kEnded);
  EXPECT_EQ(messages_, QStringList({"Ok!"}));
}

TEST(CommFormDialTest, StartsTheDialUpProgramInItsFolder) {
  ListedBook book;
  FakeDialUp dial_up;
  dial_up.running = false;
  CommForm form(book, dial_up, nullptr, [](QWidget*, const QString&) {});
  form.show();
  QMetaObject::invokeMethod(form.findChild<QObject*>("Ok"), "click");
  // "Office" is the first phone book entry, used because the test picks none; it is passed in
  // quotes directly after -e.
  EXPECT_EQ(dial_up.starts,
            QList<QStringList>({{"\\Windows\\rnaapp.exe", "-e\"Office\" -m -p",
                                 "\\Windows"}}));
  EXPECT_TRUE(form.DialUpStarted());
}

}  // namespace
}  // namespace albumhound

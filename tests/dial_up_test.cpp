#include "platform/dial_up.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>

#include "support/case_name.h"
#include "support/fake_nmcli.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

const QString kProgram = QString::fromUtf16(kDialUpProgram);
const QString kFolder = QString::fromUtf16(kDialUpFolder);

TEST(DialUpParametersTest, QuotesTheEntryAndAddsTheSwitches) {
  EXPECT_EQ(DialUpParameters("Office"), QString("-e\"Office\" -m -p"));
  EXPECT_EQ(DialUpParameters(""), QString("-e\"\" -m -p"));
  // No escaping of any kind.
  EXPECT_EQ(DialUpParameters("a\"b\\c"), QString("-e\"a\"b\\c\" -m -p"));
  EXPECT_EQ(kProgram, QString("\\Windows\\rnaapp.exe"));
  EXPECT_EQ(kFolder, QString("\\Windows"));
}

TEST(DialUpEntryTest, NeedsTheEntrySwitchFirst) {
  EXPECT_FALSE(DialUpEntry("").has_value());
  EXPECT_FALSE(DialUpEntry("-m -p").has_value());
  EXPECT_FALSE(DialUpEntry("-e\"").has_value());
  EXPECT_FALSE(DialUpEntry("-eOffice").has_value());
  EXPECT_EQ(DialUpEntry("-e\"Office\""), QString("Office"));
}

struct EntryCase {
  std::string name;
  QString entry;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// Names that a shell or a naive split would change.
const EntryCase kEntries[] = {
    {"Plain", "Office"},
    {"Empty", ""},
    {"Blanks", "  Wired connection 1 "},
    {"DoubleQuotes", "my \"fast\" line"},
    {"QuoteAtEnd", "end\""},
    {"SingleQuote", "Bob's phone"},
    {"Semicolon", "a; rm -rf x"},
    {"Dollar", "$HOME $(id) `id`"},
    {"Backslash", "C:\\net\\"},
    {"Switches", "x\" -m -p"},
    {"Cyrillic", QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC")},
};

class DialUpEntryRoundTrip : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DialUpEntryRoundTrip, ComesBackFromTheParameters) {
  EXPECT_EQ(DialUpEntry(DialUpParameters(GetParam().entry)), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Names, DialUpEntryRoundTrip,
                         ::testing::ValuesIn(kEntries), testing::CaseName());

bool WaitForEnd(const DialUp& dial_up) {
  QDeadlineTimer deadline(10000);
  while (dial_up.ExitCode() == kStillActive && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return dial_up.ExitCode() != kStillActive;
}

class NmcliDialUpEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(NmcliDialUpEntryTest, BringsTheEntryUpAsOneArgument) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  ASSERT_TRUE(
      dial_up.Start(kProgram, DialUpParameters(GetParam().entry), kFolder));
  ASSERT_TRUE(WaitForEnd(dial_up));
  EXPECT_EQ(nmcli.Calls(),
            QList<QStringList>({{"connection", "up", "id", GetParam().entry}}));
  EXPECT_EQ(dial_up.StartedEntries(), QStringList({GetParam().entry}));
}

INSTANTIATE_TEST_SUITE_P(Names, NmcliDialUpEntryTest,
                         ::testing::ValuesIn(kEntries), testing::CaseName());

TEST(NmcliDialUpTest, ExitCodeIsStillActiveUntilTheDialEnds) {
  testing::FakeNmcli nmcli;
  nmcli.SetExitCode(4);
  nmcli.HoldUntilReleased();
  NmcliDialUp dial_up;
  EXPECT_EQ(dial_up.ExitCode(), 0);
  int ended = 0;
  QObject::connect(&dial_up, &DialUp::Ended, [&ended] { ++ended; });
  ASSERT_TRUE(dial_up.Start(kProgram, DialUpParameters("Office"), kFolder));
  ASSERT_EQ(nmcli.WaitForCalls(1).size(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(dial_up.ExitCode(), kStillActive);
  EXPECT_EQ(ended, 0);

  nmcli.Release();
  QDeadlineTimer deadline(10000);
  while (ended == 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(dial_up.ExitCode(), 4);
}

TEST(NmcliDialUpTest, ProgramCaseIsIgnoredLikeAWindowsPath) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  EXPECT_TRUE(dial_up.Start("\\windows\\RNAAPP.EXE", DialUpParameters("Home"),
                            kFolder));
  ASSERT_TRUE(WaitForEnd(dial_up));
  EXPECT_EQ(dial_up.ExitCode(), 0);
}

TEST(NmcliDialUpTest, OtherProgramsAndParametersDoNotStart) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  EXPECT_FALSE(dial_up.Start("\\Windows\\calc.exe", DialUpParameters("Office"),
                             kFolder));
  EXPECT_FALSE(dial_up.Start("nmcli", DialUpParameters("Office"), kFolder));
  EXPECT_FALSE(dial_up.Start(kProgram, "-m -p", kFolder));
  EXPECT_TRUE(dial_up.StartedEntries().isEmpty());
  EXPECT_EQ(dial_up.ExitCode(), 0);
  EXPECT_TRUE(nmcli.Calls().isEmpty());
}

TEST(NmcliDialUpTest, MissingNmcliFailsToStart) {
  testing::FakeNmcli nmcli;
  nmcli.MakeMissing();
  NmcliDialUp dial_up;
  EXPECT_FALSE(dial_up.Start(kProgram, DialUpParameters("Office"), kFolder));
  EXPECT_TRUE(dial_up.StartedEntries().isEmpty());
  dial_up.HangUp();
}

TEST(NmcliDialUpTest, HangUpEndsEachStartedEntryOnce) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  for (const char* entry : {"Office", "Home $1", "Office"}) {
    ASSERT_TRUE(dial_up.Start(
        kProgram, DialUpParameters(QString::fromUtf8(entry)), kFolder));
    ASSERT_TRUE(WaitForEnd(dial_up));
  }
  EXPECT_EQ(dial_up.StartedEntries(), QStringList({"Office", "Home $1"}));
  dial_up.HangUp();
  EXPECT_TRUE(dial_up.StartedEntries().isEmpty());

  QList<QStringList> calls = nmcli.WaitForCalls(5);
  ASSERT_EQ(calls.size(), 5);
  // The hang-ups run side by side, so their order is free.
  QList<QStringList> downs = calls.mid(3);
  std::sort(downs.begin(), downs.end());
  EXPECT_EQ(downs,
            QList<QStringList>({{"connection", "down", "id", "Home $1"},
                                {"connection", "down", "id", "Office"}}));

  // Forgotten after the hang-up: a second one runs nothing more.
  dial_up.HangUp();
  EXPECT_EQ(nmcli.WaitForCalls(6, 500).size(), 5);
}

TEST(NmcliDialUpTest, HangUpWithoutADialRunsNothing) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  EXPECT_FALSE(dial_up.Start("\\Windows\\other.exe", "-e\"x\"", kFolder));
  dial_up.HangUp();
  EXPECT_TRUE(nmcli.WaitForCalls(1, 500).isEmpty());
}

}  // namespace
}  // namespace albumhound

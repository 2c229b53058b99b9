/*
 * Checks how a dial-up command line is built and read back, and how NmcliDialUp turns one into
 * nmcli runs. The process tests put a FakeNmcli in place, create the dialler, call Start() and
 * turn the event loop until ExitCode() leaves kStillActive. A dial lists the active connections
 * and goes on to the up command when the entry is not among them. An entry brought up this way
 * lands in StartedEntries(), which HangUp() takes down and empties.
 */
#include "platform/dial_up.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <functional>

#include "support/case_name.h"
#include "support/fake_nmcli.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::kNmcliActive;
using testing::NmcliDown;
using testing::NmcliUp;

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

// The result is an optional, so a malformed line can be told from a name. A lone quote, as in -e",
// cannot both open and close the name, while the switches after the name may be missing.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EntryCase; a failure then shows the case name instead of the struct's bytes.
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

// The name is not escaped, so the parser has to cope with quotes inside it. Switches becomes -e"x"
// -m -p" -m -p: ending at the first quote would give x, ending at the last gives back x" -m -p.
TEST_P(DialUpEntryRoundTrip, ComesBackFromTheParameters) {
  EXPECT_EQ(DialUpEntry(DialUpParameters(GetParam().entry)), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Names, DialUpEntryRoundTrip,
                         ::testing::ValuesIn(kEntries), testing::CaseName());

// Turns the event loop until the dial is over, for at most 10 s. The result comes from the exit
// code and not from the deadline, so a dial that finishes in the last round still counts as ended.
bool WaitForEnd(const DialUp& dial_up) {
  QDeadlineTimer deadline(10000);
  while (dial_up.ExitCode() == kStillActive && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return dial_up.ExitCode() != kStillActive;
}

class NmcliDialUpEntryTest : public ::testing::TestWithParam<EntryCase> {};

// Locals are destroyed in reverse order, so the fake outlives the dialler that runs against it.
// The recorded arguments must match exactly: for Dollar, $HOME and $(id) arrive as typed, and
// Blanks keeps its outer spaces.
TEST_P(NmcliDialUpEntryTest, BringsTheEntryUpAsOneArgument) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  ASSERT_TRUE(
      dial_up.Start(kProgram, DialUpParameters(GetParam().entry), kFolder));
  ASSERT_TRUE(WaitForEnd(dial_up));
  EXPECT_EQ(dial_up.ExitCode(), 0);
  EXPECT_EQ(nmcli.Calls(),
            QList<QStringList>({kNmcliActive, NmcliUp(GetParam().entry)}));
  EXPECT_EQ(dial_up.StartedEntries(), QStringList({GetParam().entry}));
}

INSTANTIATE_TEST_SUITE_P(Names, NmcliDialUpEntryTest,
                         ::testing::ValuesIn(kEntries), testing::CaseName());

TEST(NmcliDialUpTest, ExitCodeIsStillActiveUntilTheDialEnds) {
  testing::FakeNmcli nmcli;
  nmcli.SetUpExitCode(4);
  nmcli.HoldUpUntilReleased();
  NmcliDialUp dial_up;
  // An idle dialler reads the same 0 as a dial that worked, so the code says something about a
  // dial only after Start() returned true.
  EXPECT_EQ(dial_up.ExitCode(), 0);
  int ended = 0;
  QObject::connect(&dial_up, &DialUp::Ended, [&ended] { ++ended; });
  ASSERT_TRUE(dial_up.Start(kProgram, DialUpParameters("Office"), kFolder));
  // The first call is the active list, the second is up. Waiting for both makes sure the dial is
  // held inside up and not still listing.
  ASSERT_EQ(nmcli.WaitForCalls(2).size(), 2);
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

  // Three dials of two calls each, list and up, make 6; one down for each of the two names makes
  // 8. mid(6) then leaves just the downs.
  QList<QStringList> calls = nmcli.WaitForCalls(8);
  ASSERT_EQ(calls.size(), 8);
  // The hang-ups run side by side, so their order is free.
  QList<QStringList> downs = calls.mid(6);
  std::sort(downs.begin(), downs.end());
  EXPECT_EQ(downs,
            QList<QStringList>({NmcliDown("Home $1"), NmcliDown("Office")}));

  // Forgotten after the hang-up: a second one runs nothing more.
  dial_up.HangUp();
  // Asks for a ninth call to give a stray one 500 ms to appear; the count must still be 8.
  EXPECT_EQ(nmcli.WaitForCalls(9, 500).size(), 8);
}

TEST(NmcliDialUpTest, HangUpWithoutADialRunsNothing) {
  testing::FakeNmcli nmcli;
  NmcliDialUp dial_up;
  EXPECT_FALSE(dial_up.Start("\\Windows\\other.exe", "-e\"x\"", kFolder));
  dial_up.HangUp();
  EXPECT_TRUE(nmcli.WaitForCalls(1, 500).isEmpty());
}

struct ActiveCase {
  std::string name;
  QByteArray active;  // what nmcli lists as active
  QString entry;
  bool already_up;
};

void PrintTo(const ActiveCase& c, std::ostream* os) { *os << c.name; }

class NmcliDialUpActiveTest : public ::testing::TestWithParam<ActiveCase> {};

// A connection that is up already is the user's own: it is neither brought
// up again nor taken down at the end, and counts as a dial that worked.
TEST_P(NmcliDialUpActiveTest, AnActiveConnectionIsLeftToTheUser) {
  const ActiveCase& c = GetParam();
  testing::FakeNmcli nmcli;
  nmcli.SetActive(c.active);
  NmcliDialUp dial_up;
  ASSERT_TRUE(dial_up.Start(kProgram, DialUpParameters(c.entry), kFolder));
  ASSERT_TRUE(WaitForEnd(dial_up));
  EXPECT_EQ(dial_up.ExitCode(), 0);
  if (c.already_up) {
    EXPECT_EQ(nmcli.Calls(), QList<QStringList>({kNmcliActive}));
    EXPECT_TRUE(dial_up.StartedEntries().isEmpty());
  } else {
    EXPECT_EQ(nmcli.Calls(),
              QList<QStringList>({kNmcliActive, NmcliUp(c.entry)}));
    EXPECT_EQ(dial_up.StartedEntries(), QStringList({c.entry}));
  }
  dial_up.HangUp();
  // Three calls come when the entry was dialled: list, up, down. For one already up there is just
  // the list, and the wait runs out its 500 ms.
  const QList<QStringList> calls = nmcli.WaitForCalls(3, 500);
  EXPECT_EQ(calls.contains(NmcliDown(c.entry)), !c.already_up);
}

// Lines are unescaped, then compared whole and with case. The output VPN\: \\work reads as VPN:
// \work and matches; VPN\: work reads as VPN: work, which is not the entry VPN\: work. Neither
// Office 2 nor office matches Office.
INSTANTIATE_TEST_SUITE_P(
    Listings, NmcliDialUpActiveTest,
    ::testing::Values(
        ActiveCase{"OnlyOne", "Office\n", "Office", true},
        ActiveCase{"AmongOthers", "Wired\nOffice\nVPN\n", "Office", true},
        ActiveCase{"LastLineUnended", "Wired\nOffice", "Office", true},
        ActiveCase{"Escaped", "VPN\\: \\\\work\n", "VPN: \\work", true},
        ActiveCase{"NoneActive", "", "Office", false},
        ActiveCase{"OthersActive", "Wired\nOffice 2\n", "Office", false},
        ActiveCase{"OtherCase", "office\n", "Office", false},
        ActiveCase{"EscapeNotTakenLiterally", "VPN\\: work\n", "VPN\\: work",
                   false}),
    testing::CaseName());

struct FailedUpCase {
  std::string name;
  std::function<void(testing::FakeNmcli&)> fail;
};

void PrintTo(const FailedUpCase& c, std::ostream* os) { *os << c.name; }

class NmcliDialUpFailureTest : public ::testing::TestWithParam<FailedUpCase> {};

// A dial that did not work brought nothing up, so nothing is to go down.
TEST_P(NmcliDialUpFailureTest, IsNotRecordedAndReadsAsFailed) {
  testing::FakeNmcli nmcli;
  GetParam().fail(nmcli);
  NmcliDialUp dial_up;
  // Start() still succeeds, because nmcli itself can be run; the failure shows up later in the
  // exit code. That code differs between the ways, so the check is just that it is not 0.
  ASSERT_TRUE(dial_up.Start(kProgram, DialUpParameters("Office"), kFolder));
  ASSERT_TRUE(WaitForEnd(dial_up));
  EXPECT_NE(dial_up.ExitCode(), 0);
  EXPECT_TRUE(dial_up.StartedEntries().isEmpty());
  dial_up.HangUp();
  for (const QStringList& call : nmcli.WaitForCalls(3, 500)) {
    EXPECT_NE(call, NmcliDown("Office"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NmcliDialUpFailureTest,
    ::testing::Values(
        FailedUpCase{"UpExitsFour",
                     [](testing::FakeNmcli& n) { n.SetUpExitCode(4); }},
        FailedUpCase{"UpCrashes", [](testing::FakeNmcli& n) { n.CrashUp(); }},
        // Without the list nobody knows whether the connection is the
        // user's; NetworkManager that cannot list cannot dial either.
        FailedUpCase{"ActiveListFails",
                     [](testing::FakeNmcli& n) { n.SetExitCode(8); }}),
    testing::CaseName());

// The failing list ends the dial: its 8 becomes the dial's code, and no second call follows within
// 500 ms.
TEST(NmcliDialUpTest, FailedListRunsNoUp) {
  testing::FakeNmcli nmcli;
  nmcli.SetExitCode(8);
  NmcliDialUp dial_up;
  ASSERT_TRUE(dial_up.Start(kProgram, DialUpParameters("Office"), kFolder));
  ASSERT_TRUE(WaitForEnd(dial_up));
  EXPECT_EQ(dial_up.ExitCode(), 8);
  EXPECT_EQ(nmcli.WaitForCalls(2, 500), QList<QStringList>({kNmcliActive}));
}

}  // namespace
}  // namespace albumhound

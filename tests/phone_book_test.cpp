/*
 * Checks how connection names are read from nmcli. ParseTerseNames is fed raw output directly, one
 * name to a line with colons and backslashes escaped. The NmcliPhoneBook tests set up a FakeNmcli
 * first, then ask for the entries and look at the calls the fake recorded. A failing, missing or
 * silent nmcli has to give an empty list.
 */
#include "platform/phone_book.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "common/code_page.h"
#include "support/case_name.h"
#include "support/fake_nmcli.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

struct TerseCase {
  std::string name;
  QByteArray output;
  QStringList names;
};

// GoogleTest finds this overload by the argument's type and shows the case name in place of the
// struct's contents.
void PrintTo(const TerseCase& c, std::ostream* os) { *os << c.name; }

// nmcli prints in the locale's character set; these cases are UTF-8.
class TerseNamesTest : public ::testing::TestWithParam<TerseCase> {
 protected:
  void SetUp() override { SetCodePageForTesting("UTF-8"); }
  void TearDown() override { SetCodePageForTesting(""); }
};

TEST_P(TerseNamesTest, UnescapesEachLine) {
  EXPECT_EQ(ParseTerseNames(GetParam().output), GetParam().names);
}

// The literals are escaped for C++ as well: "a\\\\\\:b" is a, three backslashes, colon, b. The
// first two backslashes give one, the third frees the colon, and the name is a\:b. A final line
// break ends the last name and adds no empty one.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TerseNamesTest,
    ::testing::Values(
        TerseCase{"Empty", "", {}},
        TerseCase{"KeepsOrderUnsorted",
                  "Zeta\nalpha\nBeta\n",
                  {"Zeta", "alpha", "Beta"}},
        TerseCase{"LastLineWithoutBreak", "Office\nHome", {"Office", "Home"}},
        TerseCase{"EscapedColon", "VPN\\: work\n", {"VPN: work"}},
        TerseCase{"EscapedBackslash", "C:\\\\net\n", {"C:\\net"}},
        TerseCase{"EscapedBackslashBeforeColon", "a\\\\\\:b\n", {"a\\:b"}},
        TerseCase{"BlanksAndQuotesKept",
                  " Wired \"1\" $x;y\n",
                  {" Wired \"1\" $x;y"}},
        TerseCase{"Utf8Name",
                  "\xD0\x94\xD0\xBE\xD0\xBC\n",
                  {QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC")}}),
    testing::CaseName());

TEST(NmcliPhoneBookTest, ListsConnectionsInNmcliOrder) {
  testing::FakeNmcli nmcli;
  nmcli.SetListing("Zeta\nWired connection 1\nVPN\\: office\nalpha\n");
  NmcliPhoneBook book;
  EXPECT_EQ(book.Entries(), QStringList({"Zeta", "Wired connection 1",
                                         "VPN: office", "alpha"}));
  // Making the book and reading its entries runs nmcli once in all, with the listing arguments.
  EXPECT_EQ(nmcli.Calls(), QList<QStringList>({testing::kNmcliListing}));
}

TEST(NmcliPhoneBookTest, FailingNmcliGivesNoEntries) {
  testing::FakeNmcli nmcli;
  nmcli.SetListing("Office\n");
  // The listing is still set, so it is the exit code that must empty the result.
  nmcli.SetExitCode(8);
  EXPECT_TRUE(NmcliPhoneBook().Entries().isEmpty());
  EXPECT_EQ(nmcli.Calls().size(), 1);
}

TEST(NmcliPhoneBookTest, MissingNmcliGivesNoEntries) {
  testing::FakeNmcli nmcli;
  nmcli.SetListing("Office\n");
  nmcli.MakeMissing();
  EXPECT_TRUE(NmcliPhoneBook().Entries().isEmpty());
  EXPECT_TRUE(nmcli.Calls().isEmpty());
}

TEST(NmcliPhoneBookTest, NmcliThatDoesNotAnswerIsGivenUp) {
  testing::FakeNmcli nmcli;
  nmcli.SetListing("Office\n");
  nmcli.HoldUntilReleased();
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(NmcliPhoneBook(300).Entries().isEmpty());
  // Elapsed time is in milliseconds. The bound lies far above the 300 given to the book, so a slow
  // machine does not fail the test.
  EXPECT_LT(timer.elapsed(), 5000);
}

}  // namespace
}  // namespace albumhound

/*
 * Pins down which exit status each search ending gives and whether its albums are saved, then
 * checks that the help text lists those numbers. A table row drives one run of the parameterized
 * test, which compares both fields that SearchExitFor returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/exit_status.h"
#include "support/case_name.h"

namespace albumhound::cli {
namespace {

struct ExitCase {
  const char* name;
  SearchEnd end;
  bool save;
  // A plain int, so that a renumbered enumerator fails the test instead of moving along with it.
  int status;
};

// GoogleTest finds this by the argument's type and shows the row's name in a failure instead of
// its raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class SearchExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(SearchExitTest, SavesOnlyWhatWasReadAndTellsAnIncompleteRun) {
  const SearchExit exit = SearchExitFor(GetParam().end);
  EXPECT_EQ(exit.save, GetParam().save);
  EXPECT_EQ(static_cast<int>(exit.status), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchExitTest,
    ::testing::Values(
        ExitCase{"AlbumsRead", SearchEnd::kAlbumsRead, true, 0},
        ExitCase{"Incomplete", SearchEnd::kIncomplete, true, 5},
        ExitCase{"NoWords", SearchEnd::kNoWords, false, 2},
        ExitCase{"NeedsSetting", SearchEnd::kNeedsSetting, false, 2},
        ExitCase{"AlreadyRunning", SearchEnd::kAlreadyRunning, false, 1},
        ExitCase{"NoConnection", SearchEnd::kNoConnection, false, 4},
        ExitCase{"Stopped", SearchEnd::kStopped, false, 1},
        ExitCase{"NotFound", SearchEnd::kNotFound, false, 3},
        ExitCase{"NoPageCount", SearchEnd::kNoPageCount, false, 4},
        ExitCase{"BadAnswer", SearchEnd::kBadAnswer, false, 4}),
    testing::CaseName());

// --help prints the table; each status is on a line of its own.
TEST(ExitStatusHelpTest, NamesEveryStatus) {
  const std::string help = ExitStatusHelp();
  // The newline at the front ties a match to the start of a line.
  for (const char* line :
       {"\n  0  done", "\n  1  failed, nothing saved", "\n  2  usage error",
        "\n  3  the search found nothing", "\n  4  the source could not",
        "\n  5  a search saved what it read"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace albumhound::cli

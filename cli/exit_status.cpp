#include "cli/exit_status.h"

namespace albumhound::cli {

const char* ExitStatusHelp() {
  return "Exit status:\n"
         "  0  done (a search saved all it read)\n"
         "  1  failed, nothing saved: a usage error, no connection, nothing "
         "found,\n"
         "     or a file that cannot be read or written (the reason goes to "
         "standard\n"
         "     error)\n"
         "  2  a search saved what it read, but stopped early (the last "
         "status line\n"
         "     says why)\n";
}

SearchExit SearchExitFor(SearchEnd end) {
  switch (end) {
    case SearchEnd::kAlbumsRead:
      return {true, ExitStatus::kComplete};
    case SearchEnd::kIncomplete:
      return {true, ExitStatus::kIncomplete};
    case SearchEnd::kNoWords:
    case SearchEnd::kAlreadyRunning:
    case SearchEnd::kNoConnection:
    case SearchEnd::kStopped:
    case SearchEnd::kNotFound:
    case SearchEnd::kNoPageCount:
    case SearchEnd::kBadAnswer:
      break;
  }
  return {false, ExitStatus::kFailed};
}

}  // namespace albumhound::cli

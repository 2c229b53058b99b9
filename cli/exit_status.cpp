/*
 * Words the exit status table for the help, and turns the way a search ended into a save-or-not
 * decision with an exit status. RunSearch asks for that right after the search: without a save the
 * status is final, with one it holds only if the save succeeds.
 */
#include "cli/exit_status.h"

namespace albumhound::cli {

const char* ExitStatusHelp() {
  return "Exit status:\n"
         "  0  done (a search saved all it read)\n"
         "  1  failed, nothing saved: a file that cannot be read or written, "
         "a\n"
         "     stopped search, no album kept (the reason goes to standard "
         "error)\n"
         "  2  usage error: the command line is wrong, nothing was done\n"
         "  3  the search found nothing, nothing saved\n"
         "  4  the source could not be reached or its answer not read, "
         "nothing saved\n"
         "  5  a search saved what it read, but stopped early (the last "
         "status line\n"
         "     says why)\n";
}

SearchExit SearchExitFor(SearchEnd end) {
  // There is no default case, so a compiler that checks enum switches can point out a new
  // SearchEnd; at run time it would count as kFailed without a save.
  switch (end) {
    case SearchEnd::kAlbumsRead:
      return {true, ExitStatus::kComplete};
    case SearchEnd::kIncomplete:
      return {true, ExitStatus::kIncomplete};
    case SearchEnd::kNotFound:
      return {false, ExitStatus::kNotFound};
    case SearchEnd::kNoConnection:
    case SearchEnd::kBadAnswer:
    case SearchEnd::kNoPageCount:
      return {false, ExitStatus::kNoConnection};
    case SearchEnd::kNoWords:
    case SearchEnd::kNeedsSetting:
      return {false, ExitStatus::kUsage};
    case SearchEnd::kAlreadyRunning:
    case SearchEnd::kStopped:
      break;
  }
  return {false, ExitStatus::kFailed};
}

}  // namespace albumhound::cli

#ifndef ALBUMHOUND_CLI_EXIT_STATUS_H_
#define ALBUMHOUND_CLI_EXIT_STATUS_H_

#include "search/search_end.h"

namespace albumhound::cli {

// The exit status of albumhound-cli, one value for each way a run can end
// that a script may want to tell apart; the reason goes to standard error.
enum class ExitStatus {
  kComplete = 0,      // done; a search saved everything it was meant to read
  kFailed = 1,        // nothing saved: a file that cannot be read or written,
                      // a stopped search, no album kept by the filter
  kUsage = 2,         // the command line is wrong; nothing was done
  kNotFound = 3,      // the source found nothing for the words
  kNoConnection = 4,  // the source could not be reached or gave no answer
                      // that could be read
  kIncomplete = 5,    // a search saved what it read, but its source gave up
                      // early; the last status line says why
};

// The exit status table of --help.
const char* ExitStatusHelp();

// Whether a search that ended with `end` has albums to save, and the status
// once they are saved.
struct SearchExit {
  bool save = false;
  ExitStatus status = ExitStatus::kFailed;
};
SearchExit SearchExitFor(SearchEnd end);

}  // namespace albumhound::cli

#endif  // ALBUMHOUND_CLI_EXIT_STATUS_H_

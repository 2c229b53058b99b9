#ifndef ALBUMHOUND_CLI_EXIT_STATUS_H_
#define ALBUMHOUND_CLI_EXIT_STATUS_H_

#include "search/search_end.h"

namespace albumhound::cli {

// The exit status of albumhound-cli. Every failure that leaves nothing
// saved keeps the 1 that scripts have seen from the start; the reason goes
// to standard error.
enum class ExitStatus {
  kComplete = 0,    // done; a search saved everything it was meant to read
  kFailed = 1,      // nothing saved: a usage error, no connection, nothing
                    // found, or a file that cannot be read or written
  kIncomplete = 2,  // a search saved what it read, but its source gave up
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

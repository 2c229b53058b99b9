#ifndef ALBUMHOUND_SEARCH_SEARCH_END_H_
#define ALBUMHOUND_SEARCH_SEARCH_END_H_

namespace albumhound {

// How a search run ended. The window needs none of it (the status line says
// it all); the command-line tool decides from it whether to save.
enum class SearchEnd {
  kNoWords,         // blank words: nothing changed
  kNeedsSetting,    // the source lacks a setting (the status line names
                    // it): nothing was sent
  kAlreadyRunning,  // called from inside a run: nothing changed
  kNoConnection,    // "Check Internet Connection"
  kStopped,         // "Stopped" before any album was read
  kNotFound,        // "Not found"
  kNoPageCount,     // the count is shown, but the page had no "page(s)."
  kAlbumsRead,      // the catalogue was replaced by what the pages held
  kBadAnswer,       // a web service answered with something else than its
                    // JSON, or stayed busy
  kIncomplete,      // albums were read, but the source gave up before the
                    // last of them; the status line says why
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_END_H_

#ifndef ALBUMHOUND_SEARCH_STOP_FLAG_H_
#define ALBUMHOUND_SEARCH_STOP_FLAG_H_

#include <atomic>

namespace albumhound {

// StopRequested: set by the Stop command on the window's thread, read by the
// search driver and by the fetch worker between blocks.
using StopFlag = std::atomic<bool>;

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_STOP_FLAG_H_

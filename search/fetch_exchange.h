#ifndef ALBUMHOUND_SEARCH_FETCH_EXCHANGE_H_
#define ALBUMHOUND_SEARCH_FETCH_EXCHANGE_H_

#include <QByteArray>
#include <atomic>

namespace albumhound {

// What the caller of a page fetch and its worker thread share, without
// locks. One fetch uses it at a time.
struct FetchExchange {
  // Written by the caller before the worker starts; only read by the worker.
  QByteArray FetchUrl;
  // The body received so far. Emptied and written only by the worker; the
  // caller reads it only after it has seen FetchDone set.
  QByteArray FetchResult;
  // Cleared by the caller, set by the worker as its last write for the page
  // (release); read by the caller with acquire.
  std::atomic<bool> FetchDone{false};
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_FETCH_EXCHANGE_H_

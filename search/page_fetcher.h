#ifndef ALBUMHOUND_SEARCH_PAGE_FETCHER_H_
#define ALBUMHOUND_SEARCH_PAGE_FETCHER_H_

#include <QByteArray>

namespace albumhound {

// Downloads one result page. The real fetcher runs the HTTP exchange on a
// worker thread and lets the window process messages while it waits; tests
// use fakes.
class PageFetcher {
 public:
  virtual ~PageFetcher() = default;
  // `url` is 8-bit text in the system code page. Returns the body as
  // received; after a stop, what had arrived; empty text on any failure.
  virtual QByteArray FetchPage(const QByteArray& url) = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_PAGE_FETCHER_H_

#ifndef ALBUMHOUND_SEARCH_JSON_FETCHER_H_
#define ALBUMHOUND_SEARCH_JSON_FETCHER_H_

#include <QByteArray>

namespace albumhound {

// One answer of a web service: what a caller needs to tell a good answer
// from a busy or failing server.
struct HttpReply {
  int status = 0;          // HTTP status of the final answer; 0: none came
  QByteArray retry_after;  // its Retry-After header, empty when absent
  QByteArray body;         // as received; cut at the body limit or a stop
  // The body came whole: no stall, reset, limit or stop cut it.
  bool complete = false;
};

// Fetches JSON documents of a web service; the real one is CurlPageFetcher,
// tests use fakes.
class JsonFetcher {
 public:
  virtual ~JsonFetcher() = default;
  // `url` is a full http or https URL. Blocks like a page fetch (the window
  // keeps handling messages); on any failure the reply has status 0.
  virtual HttpReply FetchJson(const QByteArray& url) = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_JSON_FETCHER_H_

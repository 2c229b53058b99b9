#ifndef ALBUMHOUND_SEARCH_CURL_PAGE_FETCHER_H_
#define ALBUMHOUND_SEARCH_CURL_PAGE_FETCHER_H_

#include <QByteArray>
#include <chrono>

#include "search/fetch_exchange.h"
#include "search/json_fetcher.h"
#include "search/page_fetcher.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// Limits of one page fetch. The defaults are the program's; tests make them
// short.
struct CurlFetchOptions {
  // For the connection (name look-up included) to the host or the proxy.
  std::chrono::milliseconds connect_timeout{60'000};
  // A connected transfer that receives nothing for this long ends, keeping
  // what arrived.
  std::chrono::milliseconds idle_timeout{60'000};
  // A longer body is cut at this many bytes.
  qsizetype body_limit = qsizetype{32} * 1024 * 1024;
  // Tests only, empty in the program: "HOST:PORT" that every direct
  // connection goes to instead of the URL's host on port 80. The request
  // itself (request line, Host header) stays as for the URL. Connections to
  // a proxy are not affected.
  QByteArray connect_to;
};

// The page fetch over HTTP with libcurl: a GET of the URL on port 80 with
// HTTP/1.0, user agent "Albumhound" and "Accept: text/*", through the proxy
// of `settings` unless DefaultConnect is on, Proxi is empty or the bypass
// list names the host. User and Pass are offered to that proxy only, when it
// asks for them. Each page runs on a worker thread of its own; the caller
// sleeps in a Qt event loop (when a QCoreApplication exists, otherwise it
// blocks) that the worker wakes when it is done, so the window keeps
// handling messages, the Stop command among them.
//
// The body is read in blocks of at most 1023 bytes; each block's text ends
// at its first zero byte, and `stop` is looked at before each block is kept.
// Failures are not reported: the result is empty when no connection could be
// made or the URL has no plain host name; after a broken or silent transfer,
// a stop or at the body limit it is what was kept until then. HTTP
// redirects are followed, at most 10 and to HTTP only (the page is then the
// final one's; another scheme, a loop or an 11th redirect give nothing);
// other statuses and headers are not examined, so an error page comes back
// as text. When FetchPage returns, the worker has ended and every libcurl
// handle is released.
//
// `settings` and `stop` must outlive the fetcher; the settings are read at
// the start of each fetch. Typical use:
//   CurlPageFetcher fetcher(settings, stop_requested);
//   QByteArray page = fetcher.FetchPage(ToAnsi(BuildSearchUrl(words, mode)));
// Against the local test server (tools/test_server.py), set
// settings.DefaultConnect = false and settings.Proxi = "127.0.0.1:PORT".
//
// FetchJson asks a web service in the same way, with these differences: the
// URL is taken whole (http or https, any port; see PlanJsonRequest), HTTPS
// is checked against the system's certificates, the request is HTTP/1.1
// with "Accept: application/json", every encoding libcurl decodes in
// Accept-Encoding and the user agent of ServiceUserAgent(settings),
// redirects from HTTPS stay on HTTPS, the body is kept (decoded) byte for
// byte, zero bytes too, up to the body limit, and the status and
// Retry-After of the final answer come back with it. Its connections stay
// open for the next FetchJson until CloseConnections or the fetcher's end,
// so that one run of requests needs one connection.
class CurlPageFetcher final : public PageFetcher, public JsonFetcher {
 public:
  CurlPageFetcher(const Settings& settings, const StopFlag& stop,
                  CurlFetchOptions options = {});
  ~CurlPageFetcher() override;

  CurlPageFetcher(const CurlPageFetcher&) = delete;
  CurlPageFetcher& operator=(const CurlPageFetcher&) = delete;

  // Returns empty text at once when called from a message handled while a
  // fetch of this fetcher waits (the exchange serves one fetch at a time).
  QByteArray FetchPage(const QByteArray& url) override;
  // Also returns an empty reply at once while a fetch of this fetcher waits.
  HttpReply FetchJson(const QByteArray& url) override;

  // Closes the connections FetchJson keeps (not while a fetch waits); the
  // next FetchJson opens a new one.
  void CloseConnections();

  // The exchange of the last fetch; FetchDone is true once it has ended.
  const FetchExchange& Exchange() const { return exchange_; }

 private:
  const Settings& settings_;
  const StopFlag& stop_;
  const CurlFetchOptions options_;
  FetchExchange exchange_;
  bool busy_ = false;
  void* service_multi_ = nullptr;  // CURLM*, made by the first FetchJson
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_CURL_PAGE_FETCHER_H_

#include "search/curl_page_fetcher.h"

#include <curl/curl.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "search/fetch_request.h"
#include "search/json_request.h"

namespace albumhound {
namespace {

using Clock = std::chrono::steady_clock;

// A body block is at most this long: what fits a zero-terminated buffer of
// 1024 bytes.
constexpr qsizetype kReadBlock = 1023;
// Longest sleep of the worker between looks at its time-outs and the stop
// flag when nothing wakes it.
constexpr int kLongestPollMs = 1000;
constexpr int kMaxRedirects = 10;

// At the first transfer, not when a fetcher is made: setting up curl and its
// TLS library is a good part of the window's start-up.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One page fetch: built by the caller, run by the worker.
struct Job {
  Job(const Settings& s, const CurlFetchOptions& o, const StopFlag& f,
      FetchExchange& e)
      : settings(s), options(o), stop(f), exchange(e) {}

  bool Stopping() const {
    return stop.load(std::memory_order_relaxed) ||
           abandon.load(std::memory_order_relaxed);
  }

  const Settings settings;  // a copy: the window may change its own
  const CurlFetchOptions& options;
  const StopFlag& stop;
  FetchExchange& exchange;
  // A JSON request of the web service instead of a result page: the URL is
  // taken as it is (HTTP or HTTPS), the body whole, the status kept.
  bool json = false;
  QByteArray user_agent = "Albumhound";
  long status = 0;                   // the final answer's HTTP status; 0: none
  QByteArray retry_after;            // its Retry-After header, trimmed
  bool complete = false;             // the transfer ended without an error
  CURLM* multi = nullptr;            // lets the caller wake the worker
  std::atomic<bool> abandon{false};  // the caller gives up (quitting)
  std::function<void()> wake;        // wakes the caller; may be empty
};

// The worker's state of one transfer; libcurl callbacks get a pointer to it.
struct Transfer {
  explicit Transfer(Job& j) : job(j), last_activity(Clock::now()) {}

  // Keeps the block read so far, unless a stop was requested: then the
  // block is dropped and false returned.
  bool KeepPending() {
    if (job.Stopping()) {
      stopped = true;
      pending.clear();
      return false;
    }
    // A page block is zero-terminated text; JSON keeps every byte, so that
    // its reader sees a zero byte and refuses the answer.
    job.exchange.FetchResult.append(
        pending.constData(),
        job.json
            ? pending.size()
            : qsizetype(qstrnlen(pending.constData(), size_t(pending.size()))));
    pending.clear();
    return true;
  }

  Job& job;
  QByteArray pending;  // the current block, fewer than kReadBlock bytes
  qsizetype received = 0;
  Clock::time_point last_activity;
  bool stopped = false;
  bool complete = false;  // libcurl ended the transfer without an error
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t total = size * count;
  t.last_activity = Clock::now();
  qsizetype offered = qsizetype(total);
  const qsizetype room = t.job.options.body_limit - t.received;
  const bool at_limit = offered > room;
  if (at_limit) offered = std::max<qsizetype>(room, 0);
  qsizetype used = 0;
  while (used < offered) {
    const qsizetype take =
        std::min(kReadBlock - t.pending.size(), offered - used);
    t.pending.append(data + used, take);
    used += take;
    if (t.pending.size() == kReadBlock && !t.KeepPending()) return 0;
  }
  t.received += offered;
  if (at_limit) {
    t.KeepPending();
    return 0;  // ends the transfer with what is kept
  }
  return total;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.last_activity = Clock::now();
  const QByteArrayView line(data, qsizetype(size * count));
  if (line.startsWith("HTTP/")) {
    t.job.retry_after.clear();  // a new answer, after a redirect
  } else if (line.size() > 12 &&
             QByteArrayView(line.first(12))
                     .compare("Retry-After:", Qt::CaseInsensitive) == 0) {
    t.job.retry_after = line.sliced(12).toByteArray().trimmed();
    t.job.retry_after.truncate(64);
  }
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->job.Stopping() ? 1 : 0;
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

Slist Append(Slist list, const QByteArray& line) {
  curl_slist* head = curl_slist_append(list.get(), line.constData());
  if (!head) return list;
  list.release();
  return Slist(head);
}

// Sets up `easy` for `request`; false when libcurl refuses an option.
bool Configure(CURL* easy, const FetchRequest& request, Transfer& t,
               const Slist& headers, const Slist& connect_to) {
  const CurlFetchOptions& o = t.job.options;
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.constData());
  // Redirects are followed as the platform's HTTP layer did, to HTTP only;
  // another scheme, a loop or more than kMaxRedirects fail the fetch. The
  // web service may use HTTPS, and a redirect never leaves it for HTTP.
  const bool https = request.url.startsWith("https:");
  const char* protocols = t.job.json ? "http,https" : "http";
  set(CURLOPT_PROTOCOLS_STR, protocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, long(kMaxRedirects));
  set(CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : protocols);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTPGET, 1L);
  if (t.job.json) {
    // The system's certificate store, as libcurl finds it by default.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
  } else {
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
  }
  set(CURLOPT_USERAGENT, t.job.user_agent.constData());
  set(CURLOPT_HTTPHEADER, headers.get());
  if (t.job.json) {
    // Whatever libcurl can decode: the service's answers shrink severalfold.
    set(CURLOPT_ACCEPT_ENCODING, "");
  } else {
    // The CD database's pages come one to a connection, as they always did.
    set(CURLOPT_FORBID_REUSE, 1L);
  }
  set(CURLOPT_CONNECTTIMEOUT_MS,
      long(std::max<qint64>(o.connect_timeout.count(), 1)));
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
  if (connect_to) set(CURLOPT_CONNECT_TO, connect_to.get());
  const ProxyRoute& route = request.route;
  switch (route.kind) {
    case ProxyRoute::Kind::kPreconfigured:
      break;  // libcurl's defaults: the proxy environment variables
    case ProxyRoute::Kind::kDirect:
      set(CURLOPT_PROXY, "");
      break;
    case ProxyRoute::Kind::kProxy:
      set(CURLOPT_PROXY, route.proxy.constData());
      set(CURLOPT_NOPROXY, "");  // our bypass list has decided already
      if (!route.user.isEmpty() || !route.password.isEmpty()) {
        set(CURLOPT_PROXYUSERNAME, route.user.constData());
        set(CURLOPT_PROXYPASSWORD, route.password.constData());
        set(CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
      }
      break;
  }
  return ok;
}

// Runs the transfer until it ends, fails, is stopped or stays silent too
// long once connected. The easy handle is driven through a multi handle of
// its own only so that curl_multi_wakeup can end a wait at once on Stop.
void Drive(CURL* easy, Transfer& t) {
  CURLM* multi = t.job.multi;
  const auto idle_limit = t.job.options.idle_timeout;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return;
    if (running == 0) {
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
          t.complete = m->data.result == CURLE_OK;
        }
      }
      return;
    }
    if (t.job.Stopping()) return;
    const Clock::time_point now = Clock::now();
    curl_off_t connected_us = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected_us);
    if (connected_us == 0) t.last_activity = now;  // the connect limit rules
    const auto idle_left = idle_limit - (now - t.last_activity);
    if (idle_left <= Clock::duration::zero()) return;
    const auto left_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(idle_left)
            .count() +
        1;
    const int wait_ms = int(std::min<qint64>(left_ms, kLongestPollMs));
    if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
      return;
    }
  }
}

void RunWorker(Job& job) {
  FetchExchange& exchange = job.exchange;
  exchange.FetchResult.clear();
  const std::optional<FetchRequest> request =
      job.json ? PlanJsonRequest(job.settings, exchange.FetchUrl)
               : PlanFetchRequest(job.settings, exchange.FetchUrl);
  CURL* easy = request ? curl_easy_init() : nullptr;
  if (easy) {
    Transfer t(job);
    Slist headers = Append(Append(Slist(), job.json ? "Accept: application/json"
                                                    : "Accept: text/*"),
                           // libcurl would add it for a proxy; we send none.
                           "Proxy-Connection:");
    Slist connect_to;
    // libcurl would tunnel through a proxy to honour it: direct routes only.
    if (!job.options.connect_to.isEmpty() &&
        request->route.kind != ProxyRoute::Kind::kProxy) {
      connect_to = Append(Slist(), "::" + job.options.connect_to);
    }
    if (Configure(easy, *request, t, headers, connect_to) &&
        curl_multi_add_handle(job.multi, easy) == CURLM_OK) {
      Drive(easy, t);
      job.complete = t.complete && !t.stopped;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &job.status);
      curl_multi_remove_handle(job.multi, easy);
      // The last, shorter block: the end of the body or of what arrived.
      if (!t.stopped && !t.pending.isEmpty()) t.KeepPending();
    }
    curl_easy_cleanup(easy);
  }
  exchange.FetchDone.store(true, std::memory_order_release);
  if (job.wake) job.wake();
}

// Starts the worker; when no thread can be had the fetch ends with nothing.
bool StartWorker(std::thread& worker, Job& job) {
  try {
    worker = std::thread(RunWorker, std::ref(job));
    return true;
  } catch (const std::system_error&) {
    job.exchange.FetchResult.clear();
    job.exchange.FetchDone.store(true, std::memory_order_release);
    return false;
  }
}

// Runs the worker and lets the calling thread handle its events until the
// worker is done. A stop given by one of those events wakes the worker at
// once.
void WaitInEventLoop(Job& job) {
  QEventLoop loop;
  job.wake = [&loop] {
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  };
  bool woken = false;
  QMetaObject::Connection hook;
  if (QAbstractEventDispatcher* dispatcher =
          QAbstractEventDispatcher::instance()) {
    hook = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
          if (!woken && job.stop.load(std::memory_order_relaxed)) {
            woken = true;
            curl_multi_wakeup(job.multi);
          }
        });
  }
  std::thread worker;
  if (!StartWorker(worker, job)) return;
  while (!job.exchange.FetchDone.load(std::memory_order_acquire)) {
    loop.exec();
    // Only the worker quits the loop, after FetchDone; anything else means
    // the application is quitting: end the transfer and wait for it.
    if (!job.exchange.FetchDone.load(std::memory_order_acquire)) {
      job.abandon.store(true, std::memory_order_relaxed);
      curl_multi_wakeup(job.multi);
      break;
    }
  }
  QObject::disconnect(hook);
  worker.join();
}

// Runs one fetch of `url` through `job` and returns when its worker has
// ended. `kept`, when given, is the multi handle to use (its connections
// stay open for the next fetch); otherwise one is made for this fetch.
void RunJob(const QByteArray& url, Job& job, CURLM* kept = nullptr) {
  FetchExchange& exchange = job.exchange;
  exchange.FetchUrl = url;
  exchange.FetchDone.store(false, std::memory_order_relaxed);
  job.multi = kept != nullptr ? kept : curl_multi_init();
  if (!job.multi) {
    exchange.FetchResult.clear();
    exchange.FetchDone.store(true, std::memory_order_release);
  } else {
    if (QCoreApplication::instance()) {
      WaitInEventLoop(job);
    } else {
      std::thread worker;
      if (StartWorker(worker, job)) worker.join();
    }
    if (kept == nullptr) curl_multi_cleanup(job.multi);
  }
}

}  // namespace

CurlPageFetcher::CurlPageFetcher(const Settings& settings, const StopFlag& stop,
                                 CurlFetchOptions options)
    : settings_(settings), stop_(stop), options_(std::move(options)) {}

CurlPageFetcher::~CurlPageFetcher() { CloseConnections(); }

void CurlPageFetcher::CloseConnections() {
  if (busy_ || service_multi_ == nullptr) return;
  curl_multi_cleanup(static_cast<CURLM*>(service_multi_));
  service_multi_ = nullptr;
}

QByteArray CurlPageFetcher::FetchPage(const QByteArray& url) {
  if (busy_) return QByteArray();
  InitCurlOnce();
  busy_ = true;
  Job job(settings_, options_, stop_, exchange_);
  RunJob(url, job);
  busy_ = false;
  return exchange_.FetchResult;
}

HttpReply CurlPageFetcher::FetchJson(const QByteArray& url) {
  if (busy_) return HttpReply();
  InitCurlOnce();
  Job job(settings_, options_, stop_, exchange_);
  job.json = true;
  job.user_agent = ServiceUserAgent(job.settings);
  // The service's connections are kept in a multi handle of the fetcher, so
  // that a run's requests share one.
  if (service_multi_ == nullptr) service_multi_ = curl_multi_init();
  busy_ = true;
  RunJob(url, job, static_cast<CURLM*>(service_multi_));
  busy_ = false;
  HttpReply reply;
  reply.status = int(job.status);
  reply.retry_after = job.retry_after;
  reply.complete = job.complete;
  reply.body = exchange_.FetchResult;
  return reply;
}
}  // namespace albumhound

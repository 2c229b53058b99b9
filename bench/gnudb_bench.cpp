// A gnudb search against tools/test_server.py on 127.0.0.1: "paging band",
// 25 albums on three result pages, each album read by CDDB read, so 28
// requests, on one kept connection.
//
// BM_GnudbPagingBand: the whole search run into the tree, against the same
// URLs fetched by curl: the curl tool run once for all of them (curl_tool_ms,
// ratio_to_curl: program time / that), and libcurl in this process with one
// easy handle for all, no thread, parsing or tree (libcurl_ms,
// ratio_to_libcurl). `requests` is what the search sent, `connections` the
// connections the server saw for it.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <chrono>
#include <vector>

#include "bench_server.h"
#include "search/connection_dialog.h"
#include "search/curl_page_fetcher.h"
#include "search/headless_search_window.h"
#include "search/selected_search.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::RecordedRequest;
using albumhound::testing::TestServerProcess;
using albumhound::testing::TestServerScript;
using bench::EnsureApplication;
using Clock = std::chrono::steady_clock;

constexpr int kAlbums = 25;

class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

bool SearchOnce(const TestServerProcess& server) {
  Settings settings;
  settings.Source = SearchSource::kGnudb;
  settings.MaxAlbumCheck = false;
  settings.Contact = "bench@example.org";
  settings.GnudbUrl = "http://127.0.0.1:" + QByteArray::number(server.port());
  StopFlag stop{false};
  CurlPageFetcher fetcher(settings, stop);
  HeadlessSearchWindow window(QStringLiteral("paging band"),
                              SearchMode::kArtist);
  NoDialog dialog;
  return RunSelectedSearch(window, fetcher, fetcher, dialog, settings, stop) ==
             SearchEnd::kAlbumsRead &&
         window.Tree().CountAlbums() == kAlbums;
}

size_t Keep(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
  return size * count;
}

bool LibcurlOnce(const std::vector<QByteArray>& urls) {
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  bool ok = true;
  for (const QByteArray& url : urls) {
    QByteArray body;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Keep);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    ok = ok && curl_easy_perform(easy) == CURLE_OK && body.size() > 30;
  }
  curl_easy_cleanup(easy);
  return ok;
}

bool CurlToolOnce(const std::vector<QByteArray>& urls) {
  QStringList args{QStringLiteral("-s"), QStringLiteral("-f")};
  for (const QByteArray& url : urls) {
    args << QString::fromLatin1(url) << QStringLiteral("-o")
         << QStringLiteral("/dev/null");
  }
  QProcess curl;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("http_proxy"));
  env.remove(QStringLiteral("HTTP_PROXY"));
  curl.setProcessEnvironment(env);
  curl.start(QStringLiteral("curl"), args);
  return curl.waitForFinished(30000) &&
         curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

void BM_GnudbPagingBand(benchmark::State& state) {
  EnsureApplication();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  TestServerProcess server(TestServerScript(), {});
  if (!server.ok()) {
    state.SkipWithError(server.error().toStdString().c_str());
    return;
  }
  // A first run for the requests it makes, and to warm the server up.
  if (!SearchOnce(server)) {
    state.SkipWithError("the search did not read 25 albums");
    return;
  }
  std::vector<QByteArray> urls;
  QSet<int> connections;
  const QByteArray base =
      "http://127.0.0.1:" + QByteArray::number(server.port());
  for (const RecordedRequest& r : server.Requests()) {
    urls.push_back(base + r.target);
    connections.insert(r.connection);
  }
  Clock::duration program{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!SearchOnce(server)) {
      state.SkipWithError("the search did not read 25 albums");
      return;
    }
    program += Clock::now() - start;
  }
  Clock::duration libcurl{};
  Clock::duration tool{};
  for (int64_t i = 0; i < state.iterations(); ++i) {
    auto start = Clock::now();
    if (!LibcurlOnce(urls)) {
      state.SkipWithError("a libcurl request failed");
      return;
    }
    libcurl += Clock::now() - start;
    start = Clock::now();
    if (!CurlToolOnce(urls)) {
      state.SkipWithError("the curl tool failed");
      return;
    }
    tool += Clock::now() - start;
  }
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  auto ms = [n](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / n;
  };
  state.counters["requests"] = double(urls.size());
  state.counters["connections"] = double(connections.size());
  state.counters["program_ms"] = ms(program);
  state.counters["curl_tool_ms"] = ms(tool);
  state.counters["libcurl_ms"] = ms(libcurl);
  state.counters["ratio_to_curl"] = ms(program) / ms(tool);
  state.counters["ratio_to_libcurl"] = ms(program) / ms(libcurl);
}
BENCHMARK(BM_GnudbPagingBand)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound

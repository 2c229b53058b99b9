// A MusicBrainz artist search against tools/test_server.py on 127.0.0.1:
// "three hundred", the artist with 300 releases (one artist search and three
// browse pages of 100).
//
// BM_Artist300Unlimited: the whole search run with MusicBrainzRate in effect
// unlimited, into the tree, against the same four requests made by curl:
// the curl tool run once for the four URLs (curl_tool_ms, ratio_to_curl:
// program time / that; it should stay at 1.5 or less), and, stricter, libcurl
// in this process, a new easy handle per request and no thread, parsing or
// tree (libcurl_ms, ratio_to_libcurl).
//
// BM_Artist300DefaultRate: the same run at the default rate of one request a
// second; seconds_per_request should stay at 1.1 or less.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <vector>

#include "bench_server.h"
#include "search/curl_page_fetcher.h"
#include "search/headless_search_window.h"
#include "search/musicbrainz_query.h"
#include "search/musicbrainz_search.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::RecordedRequest;
using albumhound::testing::TestServerProcess;
using albumhound::testing::TestServerScript;
using bench::EnsureApplication;
using Clock = std::chrono::steady_clock;

class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

// One search run; false when it did not read all 300 albums.
bool SearchOnce(const TestServerProcess& server, int rate) {
  Settings settings;
  settings.Source = SearchSource::kMusicBrainz;
  settings.MaxAlbumCheck = false;
  settings.MusicBrainzRate = rate;
  settings.MusicBrainzUrl =
      "http://127.0.0.1:" + QByteArray::number(server.port());
  StopFlag stop{false};
  CurlPageFetcher fetcher(settings, stop);
  HeadlessSearchWindow window(QStringLiteral("three hundred"),
                              SearchMode::kArtist);
  NoDialog dialog;
  return RunMusicBrainzSearch(window, fetcher, dialog, settings, stop) ==
             SearchEnd::kAlbumsRead &&
         window.Tree().CountAlbums() == 300;
}

size_t Keep(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
  return size * count;
}

// The same requests with libcurl alone; false when one failed.
bool CurlOnce(const std::vector<QByteArray>& urls) {
  for (const QByteArray& url : urls) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    QByteArray body;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Keep);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (code != CURLE_OK || body.size() < 100) return false;
  }
  return true;
}

// The same requests with the curl tool, in one run of it.
bool CurlToolOnce(const std::vector<QByteArray>& urls) {
  QStringList args{QStringLiteral("-s"), QStringLiteral("-f"),
                   QStringLiteral("-o"), QStringLiteral("/dev/null")};
  for (const QByteArray& url : urls) {
    args << QString::fromLatin1(url) << QStringLiteral("-o")
         << QStringLiteral("/dev/null");
  }
  args.removeLast();
  args.removeLast();
  QProcess curl;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("http_proxy"));
  env.remove(QStringLiteral("HTTP_PROXY"));
  curl.setProcessEnvironment(env);
  curl.start(QStringLiteral("curl"), args);
  return curl.waitForFinished(30000) &&
         curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

std::vector<QByteArray> RequestUrls(const TestServerProcess& server) {
  std::vector<QByteArray> urls;
  const QByteArray base =
      "http://127.0.0.1:" + QByteArray::number(server.port());
  for (const RecordedRequest& r : server.Requests()) {
    urls.push_back(base + r.target);
  }
  return urls;
}

void BM_Artist300Unlimited(benchmark::State& state) {
  EnsureApplication();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  TestServerProcess server(TestServerScript(), {});
  if (!server.ok()) {
    state.SkipWithError(server.error().toStdString().c_str());
    return;
  }
  // A first run for the requests it makes, and to warm the server up.
  if (!SearchOnce(server, 1'000'000)) {
    state.SkipWithError("the search did not read 300 albums");
    return;
  }
  const std::vector<QByteArray> urls = RequestUrls(server);
  Clock::duration program{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!SearchOnce(server, 1'000'000)) {
      state.SkipWithError("the search did not read 300 albums");
      return;
    }
    program += Clock::now() - start;
  }
  Clock::duration libcurl{};
  Clock::duration tool{};
  for (int64_t i = 0; i < state.iterations(); ++i) {
    auto start = Clock::now();
    if (!CurlOnce(urls)) {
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
  state.counters["program_ms"] = ms(program);
  state.counters["curl_tool_ms"] = ms(tool);
  state.counters["libcurl_ms"] = ms(libcurl);
  state.counters["ratio_to_curl"] = ms(program) / ms(tool);
  state.counters["ratio_to_libcurl"] = ms(program) / ms(libcurl);
}
BENCHMARK(BM_Artist300Unlimited)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Artist300DefaultRate(benchmark::State& state) {
  EnsureApplication();
  TestServerProcess server(TestServerScript(), {});
  if (!server.ok()) {
    state.SkipWithError(server.error().toStdString().c_str());
    return;
  }
  const Settings defaults;
  Clock::duration total{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!SearchOnce(server, defaults.MusicBrainzRate)) {
      state.SkipWithError("the search did not read 300 albums");
      return;
    }
    total += Clock::now() - start;
  }
  const QList<RecordedRequest> requests = server.Requests();
  const double seconds = std::chrono::duration<double>(total).count();
  state.counters["requests"] = double(requests.size());
  state.counters["seconds_per_request"] =
      seconds / double(std::max<qsizetype>(requests.size(), 1));
  if (requests.size() >= 2) {
    double shortest = 1e9;
    for (qsizetype i = 1; i < requests.size(); ++i) {
      shortest = std::min(shortest, requests[i].time - requests[i - 1].time);
    }
    state.counters["shortest_gap_s"] = shortest;
  }
}
BENCHMARK(BM_Artist300DefaultRate)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound

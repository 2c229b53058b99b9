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
#include <chrono>
#include <vector>

#include "bench_server.h"
#include "curl_baseline.h"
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
using bench::CompareWithCurl;
using bench::CurlHandles;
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
  CompareWithCurl(
      state, [&] { return SearchOnce(server, 1'000'000); }, urls,
      CurlHandles::kOnePerRequest, 99, "the search did not read 300 albums");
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

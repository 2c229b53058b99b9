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

#include <QSet>
#include <chrono>
#include <vector>

#include "bench_server.h"
#include "curl_baseline.h"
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
using bench::CompareWithCurl;
using bench::CurlHandles;
using bench::EnsureApplication;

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
  CompareWithCurl(
      state, [&] { return SearchOnce(server); }, urls, CurlHandles::kShared, 30,
      "the search did not read 25 albums");
  state.counters["connections"] = double(connections.size());
}
BENCHMARK(BM_GnudbPagingBand)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound

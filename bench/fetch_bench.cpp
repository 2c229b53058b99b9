// The page fetch against tools/test_server.py on 127.0.0.1.
//
// BM_SlowPageCpu: the server waits 20 ms before each 1023-byte block, so a
// page takes about a quarter of a second; the counter cpu_percent is the
// process's CPU time (user and system, all threads, from getrusage) as a
// share of the wall time. A waiting loop that spins would show close to 100
// (one core); one that sleeps shows well under 5.
//
// BM_FetchPage: the server answers at once; the time of one page through the
// server as a proxy, worker thread and event loop included.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>

#include "bench_server.h"
#include "common/code_page.h"
#include "search/curl_page_fetcher.h"
#include "search/search_query.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::TestServerProcess;
using albumhound::testing::TestServerScript;
using bench::EnsureApplication;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Page 1 of the 1000-album search: ten albums, about 12 KB.
QByteArray BenchUrl() {
  return ToAnsi(BuildSearchUrl(QStringLiteral("thousand orchestra"),
                               SearchMode::kArtist));
}

void RunFetches(benchmark::State& state, const QStringList& switches) {
  EnsureApplication();
  TestServerProcess server(TestServerScript(), switches);
  if (!server.ok()) {
    state.SkipWithError(server.error().toStdString().c_str());
    return;
  }
  Settings settings;
  settings.DefaultConnect = false;
  settings.Proxi = server.ProxyAddress();
  StopFlag stop{false};
  CurlPageFetcher fetcher(settings, stop);
  const QByteArray url = BenchUrl();
  qint64 bytes = 0;
  const double cpu_start = ProcessCpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const QByteArray page = fetcher.FetchPage(url);
    if (page.size() < 10'000) {
      state.SkipWithError("short page");
      return;
    }
    bytes += page.size();
  }
  const double wall = std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - wall_start)
                          .count();
  const double cpu = ProcessCpuSeconds() - cpu_start;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["page_bytes"] =
      double(bytes) / double(std::max<int64_t>(state.iterations(), 1));
  state.SetBytesProcessed(bytes);
}

void BM_SlowPageCpu(benchmark::State& state) {
  RunFetches(state, {QStringLiteral("--block-size"), QStringLiteral("1023"),
                     QStringLiteral("--block-delay"), QStringLiteral("0.02")});
}
BENCHMARK(BM_SlowPageCpu)
    ->Iterations(8)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_FetchPage(benchmark::State& state) {
  RunFetches(state, {QStringLiteral("--block-size"), QStringLiteral("65536")});
}
BENCHMARK(BM_FetchPage)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound

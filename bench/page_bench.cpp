// Reading one realistic result page of ten albums, three ways.

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "bench/bench_window.h"
#include "bench/literal_cut.h"
#include "parse/album_reader.h"
#include "parse/result_list.h"

namespace albumhound::bench {
namespace {

const QByteArray& Page() {
  static const QByteArray page = [] {
    QFile file(QStringLiteral(ALBUMHOUND_TEST_DATA "/result_page.html"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("result_page.html missing");
    return file.readAll();
  }();
  return page;
}

void ReadOurs(BenchWindow& window, QByteArray& page) {
  SearchRun run;
  run.KeepParsing = true;
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  for (int i = 0; i < 10 && run.KeepParsing; ++i) {
    ParseNextAlbum(window, run, page);
  }
  benchmark::DoNotOptimize(window.tree.NodeCount());
}

void ReadLiteral(BenchWindow& window, QByteArray& page) {
  SearchRun run;
  run.KeepParsing = true;
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  QByteArrayView view = page;
  for (int i = 0; i < 10 && run.KeepParsing; ++i) {
    ParseNextAlbumWith<LiteralCut>(window, run, view);
  }
  benchmark::DoNotOptimize(window.tree.NodeCount());
}

// The floor: one pass that visits every "<" of the page.
void ScanTags(BenchWindow&, QByteArray& page) {
  const char* at = page.constData();
  const char* end = at + page.size();
  qsizetype tags = 0;
  while ((at = static_cast<const char*>(std::memchr(at, '<', end - at)))) {
    ++tags;
    ++at;
  }
  benchmark::DoNotOptimize(tags);
}

using ReadFunction = void (*)(BenchWindow&, QByteArray&);

// One read of a fresh copy of the page into an empty tree, in seconds. Only
// the reading is timed: neither the copy, nor clearing the tree of the read
// before, nor the benchmark's own bookkeeping.
double TimeOneRead(BenchWindow& window, ReadFunction read) {
  QByteArray page = Page();
  page.detach();  // the readers consume an array of their own
  window.tree.ClearAll();
  const auto start = std::chrono::steady_clock::now();
  read(window, page);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

// The mean time of a read over the benchmark's iterations.
double TimeEachPage(benchmark::State& state, BenchWindow& window,
                    ReadFunction read) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimeOneRead(window, read);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.SetBytesProcessed(state.iterations() * Page().size());
  return total / std::max<benchmark::IterationCount>(state.iterations(), 1);
}

// The best of a few reads: the figure least disturbed by the machine.
double BestRead(ReadFunction read, int runs) {
  BenchWindow window;
  double best = 1e9;
  for (int i = 0; i < runs; ++i)
    best = std::min(best, TimeOneRead(window, read));
  return best;
}

// Also prints the two ratios of the targets: "x_literal", how many times
// faster than the best literal read, and "x_scan", how many times the best
// scan it takes.
void BM_ReadPage(benchmark::State& state) {
  BenchWindow window;
  const double ours = TimeEachPage(state, window, ReadOurs);
  if (window.tree.CountAlbums() != 10) state.SkipWithError("page misread");
  state.counters["x_literal"] = BestRead(ReadLiteral, 7) / ours;
  state.counters["x_scan"] = ours / BestRead(ScanTags, 200);
}
BENCHMARK(BM_ReadPage)->UseManualTime();

void BM_ReadPageLiteral(benchmark::State& state) {
  BenchWindow window;
  TimeEachPage(state, window, ReadLiteral);
  if (window.tree.CountAlbums() != 10) state.SkipWithError("page misread");
}
BENCHMARK(BM_ReadPageLiteral)->UseManualTime();

void BM_ScanPage(benchmark::State& state) {
  BenchWindow window;
  TimeEachPage(state, window, ScanTags);
}
BENCHMARK(BM_ScanPage)->UseManualTime();

}  // namespace
}  // namespace albumhound::bench

// Reading one realistic result page of ten albums, three ways.

#include <benchmark/benchmark.h>

#include <QFile>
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

// Each iteration gets a fresh copy of the page and an empty tree; only the
// reading itself is timed, by hand, so that neither the copy, nor clearing the
// tree of the iteration before, nor the benchmark's own pausing is counted.
template <typename Read>
void TimeEachPage(benchmark::State& state, BenchWindow& window, Read read) {
  for (auto _ : state) {
    QByteArray page = Page();
    page.detach();  // the readers consume an array of their own
    window.tree.ClearAll();
    const auto start = std::chrono::steady_clock::now();
    read(page);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetBytesProcessed(state.iterations() * Page().size());
}

void BM_ReadPage(benchmark::State& state) {
  BenchWindow window;
  TimeEachPage(state, window, [&](QByteArray& page) {
    SearchRun run;
    run.KeepParsing = true;
    SkipToList(page);
    ReadResultCount(page);
    ReadPageCount(page);
    for (int i = 0; i < 10 && run.KeepParsing; ++i) {
      ParseNextAlbum(window, run, page);
    }
    benchmark::DoNotOptimize(window.tree.NodeCount());
  });
  if (window.tree.CountAlbums() != 10) state.SkipWithError("page misread");
}
BENCHMARK(BM_ReadPage)->UseManualTime();

void BM_ReadPageLiteral(benchmark::State& state) {
  BenchWindow window;
  TimeEachPage(state, window, [&](QByteArray& page) {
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
  });
  if (window.tree.CountAlbums() != 10) state.SkipWithError("page misread");
}
BENCHMARK(BM_ReadPageLiteral)->UseManualTime();

// The floor: one pass that visits every "<" of the page.
void BM_ScanPage(benchmark::State& state) {
  BenchWindow window;
  TimeEachPage(state, window, [&](QByteArray& page) {
    const char* at = page.constData();
    const char* end = at + page.size();
    qsizetype tags = 0;
    while ((at = static_cast<const char*>(std::memchr(at, '<', end - at)))) {
      ++tags;
      ++at;
    }
    benchmark::DoNotOptimize(tags);
  });
}
BENCHMARK(BM_ScanPage)->UseManualTime();

}  // namespace
}  // namespace albumhound::bench

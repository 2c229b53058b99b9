// Reading one realistic result page of ten albums, three ways.

#include <benchmark/benchmark.h>

#include <QFile>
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

template <typename Cutter>
void ReadPage(BenchWindow& window, QByteArray page) {
  SearchRun run;
  run.KeepParsing = true;
  window.tree.ClearAll();
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  QByteArrayView view = page;
  for (int i = 0; i < 10 && run.KeepParsing; ++i) {
    ParseNextAlbumWith<Cutter>(window, run, view);
  }
}

void BM_ReadPage(benchmark::State& state) {
  BenchWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    QByteArray page = Page();
    page.detach();  // the readers consume an array of their own
    state.ResumeTiming();
    SearchRun run;
    run.KeepParsing = true;
    window.tree.ClearAll();
    SkipToList(page);
    ReadResultCount(page);
    ReadPageCount(page);
    for (int i = 0; i < 10 && run.KeepParsing; ++i) {
      ParseNextAlbum(window, run, page);
    }
    benchmark::DoNotOptimize(window.tree.NodeCount());
  }
  if (window.tree.CountAlbums() != 10) state.SkipWithError("page misread");
  state.SetBytesProcessed(state.iterations() * Page().size());
}
BENCHMARK(BM_ReadPage);

void BM_ReadPageLiteral(benchmark::State& state) {
  BenchWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    QByteArray page = Page();
    page.detach();  // the readers consume an array of their own
    state.ResumeTiming();
    ReadPage<LiteralCut>(window, page);
    benchmark::DoNotOptimize(window.tree.NodeCount());
  }
  state.SetBytesProcessed(state.iterations() * Page().size());
}
BENCHMARK(BM_ReadPageLiteral);

// The floor: one pass that visits every "<" of the page.
void BM_ScanPage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QByteArray page = Page();
    page.detach();  // the readers consume an array of their own
    state.ResumeTiming();
    const char* at = page.constData();
    const char* end = at + page.size();
    qsizetype tags = 0;
    while ((at = static_cast<const char*>(std::memchr(at, '<', end - at)))) {
      ++tags;
      ++at;
    }
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(state.iterations() * Page().size());
}
BENCHMARK(BM_ScanPage);

}  // namespace
}  // namespace albumhound::bench

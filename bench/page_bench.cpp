// Reading one realistic result page of ten albums, three ways.

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/literal_cut.h"
#include "parse/album_reader.h"
#include "parse/result_list.h"
#include "search/headless_search_window.h"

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

void ReadOurs(HeadlessSearchWindow& window, QByteArray& page) {
  SearchRun run;
  run.KeepParsing = true;
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  for (int i = 0; i < 10 && run.KeepParsing; ++i) {
    ParseNextAlbum(window, run, page);
  }
  benchmark::DoNotOptimize(window.Tree().NodeCount());
}

void ReadLiteral(HeadlessSearchWindow& window, QByteArray& page) {
  SearchRun run;
  run.KeepParsing = true;
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  QByteArrayView view = page;
  for (int i = 0; i < 10 && run.KeepParsing; ++i) {
    ParseNextAlbumWith<LiteralCut>(window, run, view);
  }
  benchmark::DoNotOptimize(window.Tree().NodeCount());
}

// The floor: one pass that visits every "<" of the page.
void ScanTags(HeadlessSearchWindow&, QByteArray& page) {
  const char* at = page.constData();
  const char* end = at + page.size();
  qsizetype tags = 0;
  while ((at = static_cast<const char*>(std::memchr(at, '<', end - at)))) {
    ++tags;
    ++at;
  }
  benchmark::DoNotOptimize(tags);
}

using ReadFunction = void (*)(HeadlessSearchWindow&, QByteArray&);

// One read of a fresh copy of the page into an empty tree, in seconds. Only
// the reading is timed: neither the copy, nor clearing the tree of the read
// before, nor the benchmark's own bookkeeping.
double TimeOneRead(HeadlessSearchWindow& window, ReadFunction read) {
  QByteArray page = Page();
  page.detach();  // the readers consume an array of their own
  window.Tree().ClearAll();
  const auto start = std::chrono::steady_clock::now();
  read(window, page);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

// Times each of the benchmark's iterations as one read.
void TimeEachPage(benchmark::State& state, HeadlessSearchWindow& window,
                  ReadFunction read) {
  for (auto _ : state) state.SetIterationTime(TimeOneRead(window, read));
  state.SetBytesProcessed(state.iterations() * Page().size());
}

double Median(std::vector<double> values) {
  const auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// How many times longer a read by `slow` takes than one by `fast`: the
// ratio of their median read times. The reads take turns, `fast_per_slow`
// fast reads after each slow one, so that both see the machine in the same
// state even when its load changes while they run.
double MedianRatio(ReadFunction slow, ReadFunction fast, int rounds,
                   int fast_per_slow) {
  HeadlessSearchWindow window;
  std::vector<double> slow_times;
  std::vector<double> fast_times;
  for (int round = 0; round < rounds; ++round) {
    slow_times.push_back(TimeOneRead(window, slow));
    for (int i = 0; i < fast_per_slow; ++i) {
      fast_times.push_back(TimeOneRead(window, fast));
    }
  }
  return Median(slow_times) / Median(fast_times);
}

// Also prints the two ratios of the targets, each from reads that take
// turns with ours: "x_literal", how many times faster than the literal
// reader ours is, and "x_scan", how many times the scan ours takes.
void BM_ReadPage(benchmark::State& state) {
  HeadlessSearchWindow window;
  TimeEachPage(state, window, ReadOurs);
  if (window.Tree().CountAlbums() != 10) state.SkipWithError("page misread");
  state.counters["x_literal"] = MedianRatio(ReadLiteral, ReadOurs, 31, 5);
  state.counters["x_scan"] = MedianRatio(ReadOurs, ScanTags, 101, 5);
}
BENCHMARK(BM_ReadPage)->UseManualTime();

void BM_ReadPageLiteral(benchmark::State& state) {
  HeadlessSearchWindow window;
  TimeEachPage(state, window, ReadLiteral);
  if (window.Tree().CountAlbums() != 10) state.SkipWithError("page misread");
}
BENCHMARK(BM_ReadPageLiteral)->UseManualTime();

void BM_ScanPage(benchmark::State& state) {
  HeadlessSearchWindow window;
  TimeEachPage(state, window, ScanTags);
}
BENCHMARK(BM_ScanPage)->UseManualTime();

}  // namespace
}  // namespace albumhound::bench

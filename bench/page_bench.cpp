// Reading result pages: ours, the literal algorithm of the first design, and
// the floor of one memchr pass over every "<".

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "literal_reader.h"
#include "parse/result_list.h"
#include "search/album_nodes.h"
#include "search/headless_search_window.h"
#include "search/search_run.h"

namespace albumhound::bench {
namespace {

const QByteArray& RealisticPage() {
  static const QByteArray page = [] {
    QFile file(QStringLiteral(ALBUMHOUND_TEST_DATA "/result_page.html"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("result_page.html missing");
    return file.readAll();
  }();
  return page;
}

// 30 MB holding one album that claims 999 tracks, its rows padded with "<t"
// and none of them ended.
const QByteArray& AdversarialPage() {
  static const QByteArray page = [] {
    QByteArray text =
        "One list 1 result(s) found displayed on 1 page(s).\n"
        "<table><tr><td>Pad / Rows</td></tr></table>\n"
        "<table><tr><td>Tracks: 999 Total time: 1:00 x</td><td>c</td></tr>"
        "<tr><td><table><tr><td>l</td></tr></table></td></tr><tr><td>";
    const qsizetype size = 30 << 20;
    text.reserve(size + 16);
    while (text.size() < size) text.append("<t");
    text.append("</table>");
    return text;
  }();
  return page;
}

// Each reader returns how many albums it read, so that a misreading shows.
using ReadFunction = int (*)(QByteArray& page);

int ReadOurs(QByteArray& page) {
  AlbumEntry album;
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  AlbumReader reader(page);
  int albums = 0;
  for (int i = 0; i < 10; ++i) {
    if (reader.ReadNext(&album) == AlbumRead::kAlbum) ++albums;
  }
  return albums;
}

// What the search does with a page: ours, and each album into the tree.
int ReadOursIntoTree(QByteArray& page) {
  static HeadlessSearchWindow* const window = new HeadlessSearchWindow;
  window->Tree().ClearAll();
  SearchRun run;
  run.KeepParsing = true;
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  AlbumReader albums(page);
  for (int i = 0; i < 10 && run.KeepParsing; ++i) {
    ParseNextAlbum(*window, run, albums);
  }
  return window->Tree().CountAlbums();
}

int ReadLiteral(QByteArray& page) {
  LiteralAlbum album;
  LiteralSkipToList(page);
  LiteralReadResultCount(page);
  LiteralReadPageCount(page);
  int albums = 0;
  for (int i = 0; i < 10; ++i) {
    if (LiteralReadNextAlbum(page, &album)) ++albums;
  }
  return albums;
}

int ScanTags(QByteArray& page) {
  const char* at = page.constData();
  const char* end = at + page.size();
  qsizetype tags = 0;
  while ((at = static_cast<const char*>(std::memchr(at, '<', end - at)))) {
    ++tags;
    ++at;
  }
  benchmark::DoNotOptimize(tags);
  return 0;
}

// One read of a fresh copy of `page`, in seconds; the copy is not timed.
double TimeOneRead(const QByteArray& page, ReadFunction read, int* albums) {
  QByteArray copy = page;
  copy.detach();
  const auto start = std::chrono::steady_clock::now();
  *albums = read(copy);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

// How many times longer a read by `slow` takes than one by `fast`, from
// median times of reads that take turns, `fast_per_slow` fast reads after
// each slow one, so that both see the machine in the same state.
double MedianRatio(const QByteArray& page, ReadFunction slow, ReadFunction fast,
                   int rounds, int fast_per_slow) {
  std::vector<double> slow_times;
  std::vector<double> fast_times;
  int albums;
  for (int round = 0; round < rounds; ++round) {
    slow_times.push_back(TimeOneRead(page, slow, &albums));
    for (int i = 0; i < fast_per_slow; ++i) {
      fast_times.push_back(TimeOneRead(page, fast, &albums));
    }
  }
  return Median(slow_times) / Median(fast_times);
}

void TimeEachRead(benchmark::State& state, const QByteArray& page,
                  ReadFunction read, int expected_albums) {
  int albums = 0;
  for (auto _ : state) state.SetIterationTime(TimeOneRead(page, read, &albums));
  state.SetBytesProcessed(state.iterations() * page.size());
  if (expected_albums >= 0 && albums != expected_albums) {
    state.SkipWithError("page misread");
  }
}

// Also prints the ratios of the targets: "x_literal", how many times faster
// than the literal algorithm ours is, and "x_scan", how many times the scan
// ours takes.
void BM_ReadPage(benchmark::State& state) {
  TimeEachRead(state, RealisticPage(), ReadOurs, 10);
  state.counters["x_literal"] =
      MedianRatio(RealisticPage(), ReadLiteral, ReadOurs, 31, 5);
  state.counters["x_scan"] =
      MedianRatio(RealisticPage(), ReadOurs, ScanTags, 101, 5);
}
BENCHMARK(BM_ReadPage)->UseManualTime();

void BM_ReadPageIntoTree(benchmark::State& state) {
  TimeEachRead(state, RealisticPage(), ReadOursIntoTree, 10);
  state.counters["x_scan"] =
      MedianRatio(RealisticPage(), ReadOursIntoTree, ScanTags, 101, 5);
}
BENCHMARK(BM_ReadPageIntoTree)->UseManualTime();

void BM_ReadPageLiteral(benchmark::State& state) {
  TimeEachRead(state, RealisticPage(), ReadLiteral, 10);
}
BENCHMARK(BM_ReadPageLiteral)->UseManualTime();

void BM_ScanPage(benchmark::State& state) {
  TimeEachRead(state, RealisticPage(), ScanTags, -1);
}
BENCHMARK(BM_ScanPage)->UseManualTime();

// The 30 MB page read into the tree as the search reads it, beside the scan
// over the same bytes.
void BM_ReadAdversarialPage(benchmark::State& state) {
  TimeEachRead(state, AdversarialPage(), ReadOursIntoTree, 1);
  state.counters["x_scan"] =
      MedianRatio(AdversarialPage(), ReadOursIntoTree, ScanTags, 5, 1);
}
BENCHMARK(BM_ReadAdversarialPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScanAdversarialPage(benchmark::State& state) {
  TimeEachRead(state, AdversarialPage(), ScanTags, -1);
}
BENCHMARK(BM_ScanAdversarialPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound::bench

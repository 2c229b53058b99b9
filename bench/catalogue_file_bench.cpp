// Saving and opening a catalogue of 100,000 nodes (1,000 artists with 9
// albums of 10 tracks each), against plain zlib on the same catalogue text:
// compress2 at the default level for saving, uncompress plus the line split
// for opening. The counter "x_plain" is the ratio to that reference.
//
// Both sides run with a warm heap. By default glibc adapts its thresholds to
// the largest block freed so far: the reference's 12 MB of buffers then stay
// in the heap, while the 35 MB of a freed tree go back to the kernel after
// every iteration and the next open pays for faulting them in again, which
// measures the benchmark's own freeing rather than the open.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"

namespace albumhound::bench {
namespace {

// Before main: the policy holds for every benchmark of the binary.
[[maybe_unused]] const bool kWarmHeap = [] {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  return true;
}();

constexpr int kArtists = 1000;
constexpr int kAlbums = 9;
constexpr int kTracks = 10;

CatalogueNode* Add(CatalogueTree& tree, CatalogueNode* parent,
                   const QString& name, const QString& c1, const QString& c2,
                   const QString& c3) {
  CatalogueNode* node = tree.InsertNode(parent);
  auto info = std::make_unique<TNodeInfo>();
  info->Text = ToAnsi(name);
  info->Item = node;
  tree.SetNodeInfo(node, std::move(info));
  tree.SetCell(node, kName, name);
  tree.SetCell(node, kYearNumber, c1);
  tree.SetCell(node, kTime, c2);
  tree.SetCell(node, kGenre, c3);
  return node;
}

const CatalogueTree& Tree() {
  static const CatalogueTree* tree = [] {
    auto* result = new CatalogueTree;
    std::mt19937 random(4242);
    const QString genres[] = {QStringLiteral("Rock"), QStringLiteral("Jazz"),
                              QStringLiteral("Folk"), QStringLiteral("Pop")};
    for (int a = 0; a < kArtists; ++a) {
      CatalogueNode* artist =
          Add(*result, nullptr,
              QStringLiteral("Artist %1").arg(random() % 100000), {}, {}, {});
      for (int b = 0; b < kAlbums; ++b) {
        CatalogueNode* album =
            Add(*result, artist,
                QStringLiteral("Album %1 %2").arg(random() % 1000000).arg(b),
                QString::number(1960 + random() % 60),
                QStringLiteral("%1:%2")
                    .arg(30 + random() % 40)
                    .arg(random() % 60, 2, 10, QLatin1Char('0')),
                genres[random() % 4]);
        for (int t = 0; t < kTracks; ++t) {
          Add(*result, album,
              QStringLiteral("Track title %1").arg(random() % 1000000),
              QString::number(t + 1),
              QStringLiteral("%1:%2")
                  .arg(2 + random() % 6)
                  .arg(random() % 60, 2, 10, QLatin1Char('0')),
              {});
        }
      }
    }
    return result;
  }();
  return *tree;
}

const QByteArray& Text() {
  static const QByteArray text = CatalogueText(Tree());
  return text;
}

QByteArray PlainCompress(const QByteArray& text) {
  uLongf size = compressBound(text.size());
  QByteArray packed(size, Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(text.constData()), text.size(),
            Z_DEFAULT_COMPRESSION);
  packed.resize(size);
  return packed;
}

qsizetype PlainInflateAndSplit(const QByteArray& packed, qsizetype size) {
  QByteArray text(size, Qt::Uninitialized);
  uLongf length = size;
  uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
             reinterpret_cast<const Bytef*>(packed.constData()), packed.size());
  return SplitCatalogueLines(text).size();
}

// Best of a few runs of the reference, in seconds.
template <typename F>
double Reference(F work) {
  double best = 1e9;
  for (int i = 0; i < 7; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(
                              std::chrono::steady_clock::now() - start)
                              .count());
  }
  return best;
}

double PlainSaveSeconds() {
  static const double seconds =
      Reference([] { benchmark::DoNotOptimize(PlainCompress(Text())); });
  return seconds;
}

double PlainOpenSeconds() {
  static const QByteArray packed = PlainCompress(Text());
  static const double seconds = Reference([] {
    benchmark::DoNotOptimize(PlainInflateAndSplit(packed, Text().size()));
  });
  return seconds;
}

void SetRatio(benchmark::State& state, double seconds, double reference) {
  state.counters["x_plain"] = seconds / state.iterations() / reference;
  state.counters["nodes"] = Tree().NodeCount();
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}

void BM_PlainCompress2(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainCompress(Text()));
  state.counters["text_bytes"] = Text().size();
  state.counters["packed_bytes"] = PlainCompress(Text()).size();
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_PlainCompress2)->Unit(benchmark::kMillisecond);

// The whole save: catalogue text, temporary file, archive, target file.
void BM_SaveCatalogue(benchmark::State& state) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("bench.cqm"));
  SaveCatalogueOptions options;
  options.temp_directory = dir.path();
  const CatalogueTree& tree = Tree();
  PlainSaveSeconds();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QString error;
    if (!SaveCatalogue(tree, target, &error, options)) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
  }
  SetRatio(state, seconds, PlainSaveSeconds());
}
BENCHMARK(BM_SaveCatalogue)->Unit(benchmark::kMillisecond);

void BM_PlainUncompressAndSplit(benchmark::State& state) {
  const QByteArray packed = PlainCompress(Text());
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainInflateAndSplit(packed, Text().size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_PlainUncompressAndSplit)->Unit(benchmark::kMillisecond);

// The whole open: archive checks, extraction, line split, tree building.
void BM_OpenCatalogue(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.cqm"));
  SaveCatalogueOptions options;
  options.temp_directory = dir.path();
  QString error;
  if (!SaveCatalogue(Tree(), file, &error, options)) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  PlainOpenSeconds();
  double seconds = 0;
  for (auto _ : state) {
    auto tree = std::make_unique<CatalogueTree>();
    const auto start = std::chrono::steady_clock::now();
    if (!LoadCatalogue(*tree, file, &error)) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    state.PauseTiming();  // freeing 100,000 nodes is not part of opening
    tree.reset();
    state.ResumeTiming();
  }
  SetRatio(state, seconds, PlainOpenSeconds());
}
BENCHMARK(BM_OpenCatalogue)->Unit(benchmark::kMillisecond);

// The parts, to see where the time goes.
void BM_CatalogueText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CatalogueText(Tree()));
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_CatalogueText)->Unit(benchmark::kMillisecond);

// Archive checks and extraction only.
void BM_ReadCatalogueText(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.cqm"));
  QString error;
  if (!SaveCatalogueText(Text(), file, &error, dir.path())) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  for (auto _ : state) {
    QByteArray text;
    ReadCatalogueText(file, &text, &error);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_ReadCatalogueText)->Unit(benchmark::kMillisecond);

void BM_AddCatalogueText(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = std::make_unique<CatalogueTree>();
    AddCatalogueText(*tree, Text());
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_AddCatalogueText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound::bench

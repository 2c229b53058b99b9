// Saving and opening a catalogue of 100,000 nodes (1,000 artists with 9
// albums of 10 tracks each), against plain zlib on the same catalogue text:
// compress2 at the default level for saving, uncompress plus the line split
// for opening. The counter "x_plain" is the ratio to that reference, of
// median times from runs that take turns with it.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "bench_timing.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"

namespace albumhound::bench {
namespace {

// One artist makes 1 + 9 * (1 + 10) = 100 nodes, so 1,000 artists make 100,000.
constexpr int kArtists = 1000;
constexpr int kAlbums = 9;
constexpr int kTracks = 10;

// Inserts the node first, since its info record needs the node's address, then fills the four
// cells. A null parent adds a top-level node. The returned pointer is the parent for the next
// level down.
CatalogueNode* Add(CatalogueTree& tree, CatalogueNode* parent,
                   const QString& name, const QString& c1, const QString& c2,
                   const QString& c3) {
  CatalogueNode* node = tree.InsertNode(parent);
  auto info = std::make_unique<TNodeInfo>();
  info->Text = ToAnsi(name);
  info->Item = node;
  // Ownership of the record passes to the tree; `info` is empty from here on.
  tree.SetNodeInfo(node, std::move(info));
  tree.SetCell(node, kName, name);
  tree.SetCell(node, kYearNumber, c1);
  tree.SetCell(node, kTime, c2);
  tree.SetCell(node, kGenre, c3);
  return node;
}

// The catalogue shared by the benchmarks, built by whichever call comes first and kept until the
// process ends. It is handed out as const because a change made by one benchmark would alter the
// input of the others.
const CatalogueTree& Tree() {
  static const CatalogueTree* tree = [] {
    auto* result = new CatalogueTree;
    // The fixed seed gives each run of a build the same catalogue, so timings of separate runs
    // compare like with like.
    std::mt19937 random(4242);
    const QString genres[] = {QStringLiteral("Rock"), QStringLiteral("Jazz"),
                              QStringLiteral("Folk"), QStringLiteral("Pop")};
    for (int a = 0; a < kArtists; ++a) {
      CatalogueNode* artist =
          Add(*result, nullptr,
              QStringLiteral("Artist %1").arg(random() % 100000), {}, {}, {});
      for (int b = 0; b < kAlbums; ++b) {
        // The index at the end keeps the titles within one artist distinct even when the random
        // part repeats. Lengths run from 30:00 to 69:59, with seconds padded to two digits, so 7
        // becomes "07".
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

// The text of the shared tree, made once and cached. Code that is meant to time the making of the
// text calls CatalogueText itself.
const QByteArray& Text() {
  static const QByteArray text = CatalogueText(Tree());
  return text;
}

QByteArray PlainCompress(const QByteArray& text) {
  // compressBound gives the largest size the result can have, so the buffer is big enough for any
  // text. compress2 replaces `size` with the number of bytes it wrote, and the resize below cuts
  // the unused tail off.
  uLongf size = compressBound(text.size());
  QByteArray packed(size, Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(text.constData()), text.size(),
            Z_DEFAULT_COMPRESSION);
  packed.resize(size);
  return packed;
}

// `size` is the length of the unpacked text, which the caller must know because the zlib stream
// does not carry it. The line count is returned so that the caller has a result that depends on
// the split.
qsizetype PlainInflateAndSplit(const QByteArray& packed, qsizetype size) {
  QByteArray text(size, Qt::Uninitialized);
  // Holds the buffer's capacity on entry to uncompress and the unpacked length afterwards.
  uLongf length = size;
  uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
             reinterpret_cast<const Bytef*>(packed.constData()), packed.size());
  return SplitCatalogueLines(text).size();
}

// The ratio of the median times of `ours` and `plain`, each giving the
// seconds of one run. They take turns, so that both see the machine in the
// same state even when its load changes while they run.
template <typename Ours, typename Plain>
double MedianRatio(Ours ours, Plain plain, int rounds) {
  // `rounds` must be at least 1, as Median needs a value. The odd counts used below, 5 and 9, have
  // a true middle value.
  std::vector<double> ours_times;
  std::vector<double> plain_times;
  for (int round = 0; round < rounds; ++round) {
    plain_times.push_back(plain());
    ours_times.push_back(ours());
  }
  // Medians keep a single slow run from shifting the result. 30 ms against 20 ms gives 1.5.
  return Median(ours_times) / Median(plain_times);
}

// Bytes are counted as uncompressed catalogue text, for both directions, so the throughput figures
// can be compared with those of the plain zlib runs.
void SetCounters(benchmark::State& state, double x_plain) {
  state.counters["x_plain"] = x_plain;
  state.counters["nodes"] = Tree().NodeCount();
  // Widened before multiplying, so the product is computed in 64 bits.
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}

void BM_PlainCompress2(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainCompress(Text()));
  state.counters["text_bytes"] = Text().size();
  // Compressed once more after the timed loop, just to learn the packed size.
  state.counters["packed_bytes"] = PlainCompress(Text()).size();
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_PlainCompress2)->Unit(benchmark::kMillisecond);

// The whole save: catalogue text, temporary file, archive, target file.
void BM_SaveCatalogue(benchmark::State& state) {
  // Holds both the temporary file and the target, and is removed with its contents when the
  // benchmark returns.
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("bench.cqm"));
  SaveCatalogueOptions options;
  options.temp_directory = dir.path();
  const CatalogueTree& tree = Tree();
  QString error;
  // One callable serves the timed loop and the ratio below, so both measure the same work. Each
  // run writes to the same target path.
  auto save = [&] { return SaveCatalogue(tree, target, &error, options); };
  for (auto _ : state) {
    if (!save()) {
      state.SkipWithError(error.toStdString().c_str());
      return;
    }
  }
  // Runs after the loop has ended, so these extra saves and compressions do not count towards the
  // benchmark's own time.
  SetCounters(state,
              MedianRatio([&] { return SecondsOf(save); },
                          [] {
                            return SecondsOf([] {
                              benchmark::DoNotOptimize(PlainCompress(Text()));
                            });
                          },
                          5));
}
BENCHMARK(BM_SaveCatalogue)->Unit(benchmark::kMillisecond);

void BM_PlainUncompressAndSplit(benchmark::State& state) {
  // Packed before the loop, so only unpacking and splitting are timed.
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
  // The file to open is written first, outside the timing.
  if (!SaveCatalogue(Tree(), file, &error, options)) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  // One open into a new tree, in seconds; freeing 100,000 nodes afterwards
  // is not part of opening. Negative when the open fails.
  auto open = [&] {
    // A new tree for each open, so no run starts with the nodes of the one before.
    auto tree = std::make_unique<CatalogueTree>();
    bool opened = false;
    const double seconds =
        SecondsOf([&] { opened = LoadCatalogue(*tree, file, &error); });
    return opened ? seconds : -1.0;
  };
  for (auto _ : state) {
    const double seconds = open();
    if (seconds < 0) {
      state.SkipWithError(error.toStdString().c_str());
      return;
    }
    // Reports only the seconds measured inside `open`, which leaves out creating and freeing the
    // tree.
    state.SetIterationTime(seconds);
  }
  const QByteArray packed = PlainCompress(Text());
  SetCounters(state, MedianRatio(
                         open,
                         [&] {
                           return SecondsOf([&] {
                             benchmark::DoNotOptimize(
                                 PlainInflateAndSplit(packed, Text().size()));
                           });
                         },
                         9));
}
// UseManualTime makes the framework use the values given to SetIterationTime. Without it the
// freeing of each tree would be counted as well.
BENCHMARK(BM_OpenCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond);

// The parts, to see where the time goes.
void BM_CatalogueText(benchmark::State& state) {
  // Builds the text afresh in each iteration instead of using the copy cached by Text().
  for (auto _ : state) benchmark::DoNotOptimize(CatalogueText(Tree()));
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_CatalogueText)->Unit(benchmark::kMillisecond);

// Archive checks and extraction only.
void BM_ReadCatalogueText(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.cqm"));
  QString error;
  // Writes the cached text directly, so the setup does not go through the tree.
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
    // The tree is freed while the clock is stopped. Left to the end of the scope, its destructor
    // would run in timed code and hide part of the cost of building.
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Text().size());
}
BENCHMARK(BM_AddCatalogueText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound::bench

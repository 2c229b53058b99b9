// The catalogue tree at 100,000 nodes: 1,000 artists with 9 albums of 10
// tracks each, inserted in shuffled order as search results arrive.

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"

namespace albumhound::bench {
namespace {

// Measures a catalogue tree's insertion, album count, failed name search and header sort on one
// fixed, synthetic data set. The cell texts are generated once and kept, so building a tree
// replays ready strings and random number work stays out of the timings. Insertion and sorting
// change the tree and take a new one per iteration, built or freed with the clock paused where
// that is not the work measured. Counting and searching only read, so they share one tree that
// lives until the process ends. Results are checked as well, and a wrong one marks the benchmark
// as failed.
constexpr int kArtists = 1000;
constexpr int kAlbums = 9;
constexpr int kTracks = 10;
// One artist takes 1 + 9 * (1 + 10) = 100 nodes, so 1,000 artists give 100,000.
constexpr int kNodes = kArtists * (1 + kAlbums * (1 + kTracks));

struct Row {
  QString cells[kColumnCount];
  QByteArray text;
};

// Every node's cells in insertion order (pre-order), made once.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    // The fixed seed gives the same rows on every run with the same standard library, so timings
    // can be compared.
    std::mt19937 random(87);
    std::vector<int> artists(kArtists);
    std::iota(artists.begin(), artists.end(), 0);
    std::shuffle(artists.begin(), artists.end(), random);
    std::uniform_int_distribution<int> year(1960, 2020);
    std::vector<Row> result;
    result.reserve(kNodes);
    auto add = [&result](QString name, QString number, QString time,
                         QString genre) {
      Row row;
      // The bytes must be taken before the next line moves the name away.
      row.text = ToAnsi(name);
      row.cells[kName] = std::move(name);
      row.cells[kYearNumber] = std::move(number);
      row.cells[kTime] = std::move(time);
      row.cells[kGenre] = std::move(genre);
      result.push_back(std::move(row));
    };
    for (int artist : artists) {
      add(QStringLiteral("Artist %1").arg(artist, 4, 10, QLatin1Char('0')),
          QString(), QString(), QString());
      for (int album = 0; album < kAlbums; ++album) {
        const unsigned title = random() % 100000;
        const int released = year(random);
        add(QStringLiteral("Album %1 of %2").arg(title).arg(artist),
            QString::number(released), QStringLiteral("45:10"),
            QStringLiteral("Rock"));
        // Each album's tracks get the numbers 1 to 10 in random order, so a sort by number has to
        // reorder them too.
        std::vector<int> numbers(kTracks);
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), random);
        for (int number : numbers) {
          add(QStringLiteral("Track %1").arg(random() % 100000),
              QString::number(number), QStringLiteral("4:31"), QString());
        }
      }
    }
    return result;
  }();
  return rows;
}

// Builds the tree the way the result reader does: node, record, cells.
void Build(CatalogueTree& tree) {
  const std::vector<Row>& rows = Rows();
  size_t next = 0;
  // Rows carry no level or parent. Each call takes the next one, so the loops below must nest
  // exactly as those in Rows() do, or a track's cells would land on an album.
  auto add = [&](CatalogueNode* parent) {
    const Row& row = rows[next++];
    CatalogueNode* node = tree.InsertNode(parent);
    auto info = std::make_unique<TNodeInfo>();
    info->Text = row.text;
    info->Item = node;
    tree.SetNodeInfo(node, std::move(info));
    for (int column = 0; column < kColumnCount; ++column) {
      // Artists have only a name and tracks no genre; those empty cells are never set.
      if (!row.cells[column].isEmpty())
        tree.SetCell(node, column, row.cells[column]);
    }
    return node;
  };
  for (int a = 0; a < kArtists; ++a) {
    CatalogueNode* artist = add(nullptr);
    for (int b = 0; b < kAlbums; ++b) {
      CatalogueNode* album = add(artist);
      for (int t = 0; t < kTracks; ++t) add(album);
    }
  }
}

void BM_TreeInsert100k(benchmark::State& state) {
  // Makes the rows before the clock starts, or the first iteration would pay for them.
  Rows();
  for (auto _ : state) {
    auto tree = std::make_unique<CatalogueTree>();
    Build(*tree);
    benchmark::DoNotOptimize(tree->NodeCount());
    // The check and the freeing of 100,000 nodes are kept out of the insertion time.
    state.PauseTiming();
    if (tree->NodeCount() != kNodes) state.SkipWithError("tree misbuilt");
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_TreeInsert100k)->Unit(benchmark::kMillisecond);

const CatalogueTree& SharedTree() {
  static const std::unique_ptr<CatalogueTree> tree = [] {
    auto t = std::make_unique<CatalogueTree>();
    Build(*t);
    return t;
  }();
  return *tree;
}

void BM_TreeCountAlbums(benchmark::State& state) {
  const CatalogueTree& tree = SharedTree();
  for (auto _ : state) benchmark::DoNotOptimize(tree.CountAlbums());
  if (tree.CountAlbums() != kArtists * kAlbums)
    state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_TreeCountAlbums)->Unit(benchmark::kMicrosecond);

void BM_TreeFindMiss(benchmark::State& state) {
  const CatalogueTree& tree = SharedTree();
  // Generated names start with "Artist", "Album" or "Track", so this text matches none and no
  // search can end early on a hit.
  const QString text = QStringLiteral("no such album");
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.FindNextByName(nullptr, text));
  }
  if (tree.FindNextByName(nullptr, text)) state.SkipWithError("found");
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_TreeFindMiss)->Unit(benchmark::kMillisecond);

// HeaderClick on a freshly built, shuffled tree with nothing selected: the
// whole tree is sorted.
void SortFresh(benchmark::State& state, int column) {
  // A click leaves the tree sorted, so reusing it would time a different case.
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<CatalogueTree>();
    Build(*tree);
    state.ResumeTiming();
    tree->HeaderClick(column);
    state.PauseTiming();
    if (tree->ChildCount(tree->FirstTopLevel()) != kAlbums)
      state.SkipWithError("tree damaged");
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_TreeSortName(benchmark::State& state) { SortFresh(state, kName); }
BENCHMARK(BM_TreeSortName)->Unit(benchmark::kMillisecond);

// This column holds release years on albums, track numbers on tracks and nothing on artists.
void BM_TreeSortYear(benchmark::State& state) { SortFresh(state, kYearNumber); }
BENCHMARK(BM_TreeSortYear)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound::bench

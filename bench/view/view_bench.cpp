// What the catalogue view adds to the tree's own work: a window-like
// QTreeView (offscreen) over a CatalogueModel, with the cell delegate, kept
// in step with the tree. Each timed benchmark reports x_bare, the ratio of
// its median time to the same work on a bare tree, the two taking turns.
// The catalogue: 1,000 artists with 9 albums of 10 tracks (100,000 nodes).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "app/view/catalogue_model.h"
#include "app/view/catalogue_view_sync.h"
#include "app/view/cell_delegate.h"
#include "app/view/focused_column_filter.h"
#include "app/view/tree_images.h"
#include "app/view/view_setup.h"
#include "bench_catalogue.h"
#include "bench_timing.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"

namespace albumhound::bench {
namespace {

constexpr int kArtists = 1000;

// The tree with what the window puts around it.
struct Window {
  CatalogueTree tree;
  CatalogueModel model{tree};
  CellDelegate delegate;
  QTreeView view;

  Window() {
    view.setModel(&model);
    SetUpCatalogueView(&view, &delegate);
    new CatalogueViewSync(&view, &model);
    new FocusedColumnFilter(&view, &delegate);
    view.header()->resizeSection(0, 128);
    for (int column = 1; column < 4; ++column) {
      view.header()->resizeSection(column, 32);
    }
    view.resize(240, 320);
    view.show();
    Show();
  }
  // What the user sees: a few artists open, a node selected.
  void Browse() {
    for (int row = 0; row < 3 && row < model.rowCount(); ++row) {
      view.expand(model.index(row, 0));
    }
    view.setCurrentIndex(model.index(1, 0));
    Show();
  }
  // Lays out and paints what changed, as the event loop would next. The
  // view's delayed layout is a zero timer that may take a second turn.
  void Show() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
};

// Runs `ours` and `bare` (each returning the seconds of one run) in turns;
// the state's time is ours, x_bare the ratio of the medians.
template <typename Ours, typename Bare>
void Compare(benchmark::State& state, Ours ours, Bare bare) {
  std::vector<double> ours_times;
  std::vector<double> bare_times;
  for (auto _ : state) {
    bare_times.push_back(bare());
    const double seconds = ours();
    ours_times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["x_bare"] = Median(ours_times) / Median(bare_times);
  state.counters["bare_ms"] = Median(bare_times) * 1000;
  state.counters["nodes"] = kArtists * kNodesPerArtist;
}

// A catalogue file of the 100,000 nodes.
const QString& CatalogueFile() {
  static QTemporaryDir dir;
  static const QString file = [] {
    const QString name = dir.filePath(QStringLiteral("bench.cqm"));
    CatalogueTree tree;
    FillCatalogue(tree, kArtists);
    SaveCatalogueOptions options;
    options.temp_directory = dir.path();
    QString error;
    if (!SaveCatalogue(tree, name, &error, options)) qFatal("cannot save");
    return name;
  }();
  return file;
}

// Opening a file into the window, laid out and painted, against
// LoadCatalogue into a bare tree. The freeing is not timed.
void BM_OpenIntoView(benchmark::State& state) {
  const QString& file = CatalogueFile();
  QString error;
  Window window;
  Compare(
      state,
      [&] {
        const double seconds = SecondsOf([&] {
                                 CatalogueModel::Batch batch(window.model);
                                 if (!LoadCatalogue(window.tree, file, &error))
                                   qFatal("cannot open");
                               } /* the batch announces here */) +
                               SecondsOf([&] { window.Show(); });
        window.tree.ClearAll();
        window.Show();
        return seconds;
      },
      [&] {
        auto tree = std::make_unique<CatalogueTree>();
        const double seconds = SecondsOf([&] {
          if (!LoadCatalogue(*tree, file, &error)) qFatal("cannot open");
        });
        tree.reset();
        return seconds;
      });
}
BENCHMARK(BM_OpenIntoView)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// A header click on the name or the number column, in turns, with nothing
// selected: the whole tree is sorted. `batch`: as the window sorts, one
// layout change; without, one per reordered parent.
void SortIntoView(benchmark::State& state, bool batch) {
  Window window;
  FillCatalogue(window.tree, kArtists);
  window.Browse();
  window.tree.Select(nullptr);
  CatalogueTree bare;
  FillCatalogue(bare, kArtists);
  int ours_column = 0;
  int bare_column = 0;
  Compare(
      state,
      [&] {
        window.view.clearSelection();
        window.Show();
        ours_column = 1 - ours_column;
        return SecondsOf([&] {
          if (batch) {
            window.model.HeaderClick(ours_column);
          } else {
            window.tree.HeaderClick(ours_column);
          }
          window.Show();
        });
      },
      [&] {
        bare_column = 1 - bare_column;
        return SecondsOf([&] { bare.HeaderClick(bare_column); });
      });
}
void BM_SortInView(benchmark::State& state) { SortIntoView(state, true); }
BENCHMARK(BM_SortInView)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
void BM_SortInViewUnbatched(benchmark::State& state) {
  SortIntoView(state, false);
}
BENCHMARK(BM_SortInViewUnbatched)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// ClearAll of the 100,000 nodes with the view, repainted, against a bare
// tree's. Both trees are filled again for every run, untimed.
void BM_ClearInView(benchmark::State& state) {
  Window window;
  CatalogueTree bare;
  Compare(
      state,
      [&] {
        {
          CatalogueModel::Batch batch(window.model);
          FillCatalogue(window.tree, kArtists);
        }
        window.Browse();
        return SecondsOf([&] {
          window.tree.ClearAll();
          window.Show();
        });
      },
      [&] {
        FillCatalogue(bare, kArtists);
        return SecondsOf([&] { bare.ClearAll(); });
      });
}
BENCHMARK(BM_ClearInView)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// A search filling the window: 100,000 nodes announced one by one (no
// batch), then laid out and painted once, against the same nodes added to a
// bare tree. No target: this is the model's cost per node; what a repaint
// costs each turn of the event loop is BM_PaintView.
void BM_FillInView(benchmark::State& state) {
  Window window;
  CatalogueTree bare;
  Compare(
      state,
      [&] {
        const double seconds = SecondsOf([&] {
          for (int artist = 0; artist < kArtists; ++artist) {
            FillCatalogue(window.tree, 1);
          }
          window.Show();
        });
        window.tree.ClearAll();
        window.Show();
        return seconds;
      },
      [&] {
        const double seconds = SecondsOf([&] {
          for (int artist = 0; artist < kArtists; ++artist)
            FillCatalogue(bare, 1);
        });
        bare.ClearAll();
        return seconds;
      });
}
BENCHMARK(BM_FillInView)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// One repaint of the window's view, full of rows: what each turn of the
// event loop costs while a search fills the view.
void BM_PaintView(benchmark::State& state) {
  Window window;
  FillCatalogue(window.tree, 100);
  window.Browse();
  for (auto _ : state) window.view.viewport()->repaint();
  state.counters["rows_shown"] = window.view.viewport()->height() /
                                 std::max(1, window.view.sizeHintForRow(0));
}
BENCHMARK(BM_PaintView)->Unit(benchmark::kMicrosecond);

// Resident memory of this process in bytes.
double ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

// Resident bytes per node of 1,000,000 nodes: a bare tree, and the window's
// tree with its model and view, opened and browsed.
void BM_MemoryPerNode(benchmark::State& state) {
  constexpr int kBigArtists = 10000;
  constexpr double kBigNodes = kBigArtists * kNodesPerArtist;
  double bare_per_node = 0;
  double view_per_node = 0;
  for (auto _ : state) {
    malloc_trim(0);
    double before = ResidentBytes();
    {
      auto window = std::make_unique<Window>();
      {
        CatalogueModel::Batch batch(window->model);
        FillCatalogue(window->tree, kBigArtists);
      }
      window->Browse();
      window->view.scrollToBottom();
      window->Show();
      view_per_node = (ResidentBytes() - before) / kBigNodes;
    }
    malloc_trim(0);
    before = ResidentBytes();
    {
      CatalogueTree bare;
      FillCatalogue(bare, kBigArtists);
      bare_per_node = (ResidentBytes() - before) / kBigNodes;
    }
    malloc_trim(0);
  }
  state.counters["bare_bytes_per_node"] = bare_per_node;
  state.counters["view_bytes_per_node"] = view_per_node;
  state.counters["x_bare"] = view_per_node / bare_per_node;
}
BENCHMARK(BM_MemoryPerNode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  albumhound::InitViewResources();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

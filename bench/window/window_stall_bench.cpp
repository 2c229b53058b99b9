// How long the program's window stops turning its event loop while it opens,
// sorts, saves and clears a catalogue of 1,000,000 nodes (10,000 artists with
// 9 albums of 10 tracks), and how fast it starts. A 1 ms timer probes the
// loop; "stall_ms" is the largest gap between two of its turns from the start
// of the command to 300 ms after it returned (so that a stall the command
// leaves to the next allocation or repaint is counted too). Each stall has a
// floor from the same run:
//   open:  a minimal flat model over the inflated text (inflate, split, one
//          record per node)
//   clear: the flat model with one allocation per node freeing its nodes
//          (freeing the flat model itself only unmaps two buffers); beside
//          it "tree_free_ms", the program's tree of the same nodes freed on
//          the thread that built it
//   save:  plain deflate (compress2, default level) of the same text
//   sort:  the number sort against the name sort
// Medians of 5 runs, with the program's own allocator settings. Start-up is
// set against a bare window and against a bare window with one line of text.
// It runs offscreen unless QT_QPA_PLATFORM says otherwise; under an X server:
//
//   albumhound_window_stall_bench [--benchmark_filter=...]
//   xvfb-run -a env QT_QPA_PLATFORM=xcb albumhound_window_stall_bench \
//       --benchmark_filter=StartUp

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/dialogs/panel.h"
#include "app/main_window.h"
#include "bench_catalogue.h"
#include "bench_timing.h"
#include "catalogue/catalogue_file.h"
#include "platform/data_protection.h"
#include "platform/dial_up.h"
#include "platform/phone_book.h"

namespace albumhound::bench {
namespace {

constexpr int kArtists = 10000;

class NoPhoneBook final : public PhoneBook {
 public:
  QStringList Entries() override { return {}; }
};
class NoDialUp final : public DialUp {
 public:
  bool Start(const QString&, const QString&, const QString&) override {
    return false;
  }
  int ExitCode() const override { return 0; }
  void Abandon() override {}
  void HangUp() override {}
};

// The program's window over a folder of its own, shown.
struct Window {
  QTemporaryDir dir;
  SodiumDataProtection protection{dir.filePath("key")};
  NoPhoneBook phone_book;
  NoDialUp dial_up;
  AppState state;
  std::unique_ptr<MainWindow> window;

  Window() {
    const AppPlatform platform{.settings_path = dir.filePath("Albumhound.ini"),
                               .catalogue_folder = dir.path(),
                               .temp_folder = dir.path(),
                               .protection = protection,
                               .phone_book = phone_book,
                               .dial_up = dial_up};
    window = std::make_unique<MainWindow>(state, platform);
    state.MainForm = window.get();
    window->show();
    QApplication::processEvents();
  }
};

struct Result {
  double stall = 0;  // seconds
  double took = 0;   // seconds until the command returned
};

// Runs `command` from the event loop and probes the loop while it runs.
Result StallOf(const std::function<void()>& command) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  qint64 returned = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  QEventLoop loop;
  QTimer::singleShot(0, [&] {
    const qint64 start = clock.nsecsElapsed();
    command();
    returned = clock.nsecsElapsed() - start;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
  });
  clock.start();
  probe.start();
  loop.exec();
  return {longest / 1e9, returned / 1e9};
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

// The least a model of the file can be: its text and, per node, the parent
// and the first line of the record.
struct FlatCatalogue {
  QByteArray text;
  QList<QByteArrayView> lines;
  struct Node {
    int parent;
    int line;
  };
  std::vector<Node> nodes;
};

// The flat model's nodes each in an allocation of its own, as a model that
// frees its own nodes has them.
using FlatNodes = std::vector<std::unique_ptr<FlatCatalogue::Node>>;

FlatNodes FlatNodesOf(const FlatCatalogue& flat) {
  FlatNodes nodes;
  nodes.reserve(flat.nodes.size());
  for (const FlatCatalogue::Node& node : flat.nodes) {
    nodes.push_back(std::make_unique<FlatCatalogue::Node>(node));
  }
  return nodes;
}

std::unique_ptr<FlatCatalogue> FlatOpen(const QByteArray& packed,
                                        qsizetype size) {
  auto flat = std::make_unique<FlatCatalogue>();
  flat->text = QByteArray(size, Qt::Uninitialized);
  uLongf length = size;
  uncompress(reinterpret_cast<Bytef*>(flat->text.data()), &length,
             reinterpret_cast<const Bytef*>(packed.constData()), packed.size());
  flat->lines = SplitCatalogueLines(flat->text);
  const int records = (flat->lines.size() - 1) / 5;
  flat->nodes.reserve(records);
  int artist = -1;
  int album = -1;
  for (int i = 0; i < records; ++i) {
    const int line = 1 + 5 * i;
    const char level = flat->lines[line].isEmpty() ? '0' : flat->lines[line][0];
    const int parent = level == '0' ? -1 : level == '1' ? artist : album;
    flat->nodes.push_back({parent, line});
    if (level == '0') artist = i;
    if (level == '1') album = i;
  }
  return flat;
}

struct Catalogue {
  QTemporaryDir dir;
  QString file;
  QByteArray text;
  QByteArray packed;
};

const Catalogue& BigCatalogue() {
  static const Catalogue* catalogue = [] {
    auto* result = new Catalogue;
    result->file = result->dir.filePath("big.cqm");
    CatalogueTree tree;
    FillCatalogue(tree, kArtists);
    result->text = CatalogueText(tree);
    SaveCatalogueOptions options;
    options.temp_directory = result->dir.path();
    QString error;
    if (!SaveCatalogue(tree, result->file, &error, options)) {
      qFatal("cannot save");
    }
    result->packed = PlainCompress(result->text);
    return result;
  }();
  return *catalogue;
}

struct Series {
  std::vector<double> values;
  void Add(double seconds) { values.push_back(seconds); }
  double MedianMs() const { return Median(values) * 1000; }
};

// Every command of the window at 1,000,000 nodes, in the order a user might
// give them, with the floors in between.
void BM_WindowStalls(benchmark::State& state) {
  const Catalogue& catalogue = BigCatalogue();
  Window w;
  MainWindow& window = *w.window;
  QHeaderView* header = window.CatalogueView()->header();
  const QString saved = w.dir.filePath("saved.cqm");
  Series open, open_took, open_floor, number, name, save, save_floor, clear,
      clear_floor, tree_free;
  for (auto _ : state) {
    std::unique_ptr<FlatCatalogue> flat;
    open_floor.Add(SecondsOf(
        [&] { flat = FlatOpen(catalogue.packed, catalogue.text.size()); }));
    FlatNodes flat_nodes = FlatNodesOf(*flat);
    clear_floor.Add(SecondsOf([&] { FlatNodes().swap(flat_nodes); }));
    flat.reset();
    {
      auto tree = std::make_unique<CatalogueTree>();
      FillCatalogue(*tree, kArtists);
      tree_free.Add(SecondsOf([&] { tree.reset(); }));
    }
    // What those frees leave for malloc to consolidate is not the window's.
    malloc_trim(0);
    const Result opened = StallOf([&] {
      if (!window.OpenCatalogueFile(catalogue.file)) qFatal("cannot open");
    });
    open.Add(opened.stall);
    open_took.Add(opened.took);
    if (window.Tree().NodeCount() != kArtists * kNodesPerArtist) {
      qFatal("open incomplete");
    }
    window.Tree().Select(nullptr);
    window.CatalogueView()->clearSelection();
    number.Add(StallOf([&] { emit header->sectionClicked(1); }).stall);
    name.Add(StallOf([&] { emit header->sectionClicked(0); }).stall);
    save_floor.Add(SecondsOf(
        [&] { benchmark::DoNotOptimize(PlainCompress(catalogue.text)); }));
    save.Add(StallOf([&] {
               if (!window.SaveCatalogueFile(saved)) qFatal("cannot save");
             }).stall);
    clear.Add(StallOf([&] { window.NewCommand(); }).stall);
    if (window.Tree().NodeCount() != 0) qFatal("clear incomplete");
  }
  auto& c = state.counters;
  c["open_ms"] = open.MedianMs();
  c["open_took_ms"] = open_took.MedianMs();
  c["open_floor_ms"] = open_floor.MedianMs();
  c["open_x_floor"] = open_took.MedianMs() / open_floor.MedianMs();
  c["sort_number_ms"] = number.MedianMs();
  c["sort_name_ms"] = name.MedianMs();
  c["save_ms"] = save.MedianMs();
  c["save_floor_ms"] = save_floor.MedianMs();
  c["clear_ms"] = clear.MedianMs();
  c["clear_floor_ms"] = clear_floor.MedianMs();
  c["clear_x_floor"] = clear.MedianMs() / clear_floor.MedianMs();
  c["tree_free_ms"] = tree_free.MedianMs();
  c["tree_free_x_floor"] = tree_free.MedianMs() / clear_floor.MedianMs();
  c["nodes"] = kArtists * kNodesPerArtist;
}
BENCHMARK(BM_WindowStalls)->Iterations(5)->Unit(benchmark::kSecond);

// Milliseconds from starting a copy of this program until it reports a
// window shown and painted: the program's window or a bare one.
double StartUpMs(const char* which) {
  QProcess child;
  QElapsedTimer clock;
  clock.start();
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--start-up"), QLatin1String(which)});
  if (!child.waitForReadyRead(20000)) qFatal("no start-up");
  const double ms = clock.nsecsElapsed() / 1e6;
  child.waitForFinished(20000);
  return ms;
}

void BM_StartUp(benchmark::State& state) {
  std::vector<double> bare;
  std::vector<double> text;
  std::vector<double> ours;
  for (auto _ : state) {
    bare.push_back(StartUpMs("bare"));
    text.push_back(StartUpMs("text"));
    ours.push_back(StartUpMs("window"));
  }
  state.counters["window_ms"] = Median(ours);
  state.counters["bare_ms"] = Median(bare);
  state.counters["x_bare"] = Median(ours) / Median(bare);
  // What showing any text costs: the font set-up a window without text
  // never does.
  state.counters["text_ms"] = Median(text);
  state.counters["x_text"] = Median(ours) / Median(text);
}
BENCHMARK(BM_StartUp)->Iterations(9)->Unit(benchmark::kMillisecond);

// The child of StartUpMs: shows the window (or a bare one, or a bare one
// with a line of text), lets it paint, says so.
int StartUpChild(int argc, char** argv, const char* which) {
  QApplication app(argc, argv);
  std::unique_ptr<Window> window;
  std::unique_ptr<QWidget> plain;
  QWidget* shown = nullptr;
  if (qstrcmp(which, "window") == 0) {
    window = std::make_unique<Window>();
    shown = window->window.get();
  } else {
    plain = std::make_unique<QWidget>();
    if (qstrcmp(which, "text") == 0) {
      auto* line = new QLabel(QStringLiteral("Albumhound"), plain.get());
      line->setFont(DialogFont(10));
      line->move(8, 8);
    }
    plain->resize(MainWindow::kWidth, MainWindow::kHeight);
    plain->show();
    shown = plain.get();
  }
  while (!shown->windowHandle()->isExposed()) QApplication::processEvents();
  QApplication::processEvents();
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace albumhound::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (argc == 3 && qstrcmp(argv[1], "--start-up") == 0) {
    return albumhound::bench::StartUpChild(argc, argv, argv[2]);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

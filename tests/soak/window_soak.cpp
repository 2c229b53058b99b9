// A long session of the real window, offscreen: searches of both sources
// against test servers with fault switches, and between them Stop, open,
// save, sort, find, delete and clear, all chosen by a seeded generator.
// After every step the view must show the tree exactly; at the end memory
// must have levelled off, every saved file must read back as saved, and
// nothing the session started may still run. tools/soak.sh builds and runs
// it; see there for the options.
//
// The actions and their arguments follow from the seed alone, so a failing
// run is replayed with its seed; what the servers and the clock make of a
// Stop can still differ from one run to the next.

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/support/window_fixture.h"
#include "app/view/catalogue_model.h"
#include "app/view/tree_images.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "platform/data_protection.h"
#include "soak/process_probes.h"
#include "support/catalogue_trees.h"
#include "support/test_server_process.h"

namespace albumhound::soak {
namespace {

using testing::AddSample;
using testing::CountingDialUp;
using testing::EmptyPhoneBook;
using testing::TestServerProcess;
using testing::TestServerScript;
using testing::WaitFor;

struct Options {
  quint64 seed = 1;
  qint64 steps = 0;      // 0: until the minutes are up
  double minutes = 0;    // 0: until the steps are done
  qint64 window = 1000;  // steps at the start and the end compared for memory
  bool verbose = false;  // every step with the status line after it
};

// A server and the switches it was started with.
struct Fault {
  const char* name;
  QStringList switches;
  bool needs_stop;  // answers nothing: only a Stop ends the search
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"clean", {}, false},
      {"stall", {"--stall-after", "300", "--stall-seconds", "0.3"}, false},
      {"reset", {"--reset-after", "400"}, false},
      {"busy", {"--mb-rate", "15", "--mb-retry-after", "0"}, false},
      {"redirect", {"--redirects", "2"}, false},
      {"slow", {"--block-size", "256", "--block-delay", "0.002"}, false},
      {"zero byte", {"--zero-byte-at", "150"}, false},
      {"error page", {"--error-page"}, false},
      {"bad json", {"--mb-bad-json"}, false},
      {"no marker", {"--no-list-marker", "--no-page-count"}, false},
      {"silent", {"--silent"}, true},
  };
  return faults;
}

// Words that find something in the sample catalogues, and some that do not.
const QStringList kCdWords = {"pink floyd", "paging band", "echo twins",
                              "seven seas", "forty winks", "moon",
                              "wall",       "кино",        "nothing here"};
const QStringList kMbWords = {"pink",        "moon",    "three hundred",
                              "fred",        "bjork",   "echo",
                              "long player", "mumford", "nothing here"};

qint64 Median(std::vector<qint64> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2,
                   values.end());
  return values[values.size() / 2];
}

// Types `text` into `edit` by keys; Qt Test has keys for ASCII only, so
// other text is inserted as an input method would.
void Type(QWidget* target, QLineEdit* edit, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() >= 128) {
      edit->insert(text);
      return;
    }
  }
  QTest::keyClicks(target, text);
}

// Every node in pre-order with its level and cells.
QStringList Dump(const CatalogueTree& tree) {
  QStringList out;
  for (CatalogueNode* n = tree.FirstTopLevel(); n != nullptr;
       n = tree.NextInPreOrder(n)) {
    QString row = QString::number(int(tree.LevelOf(n)));
    for (int c = 0; c < kColumnCount; ++c) row += u'|' + tree.GetCell(n, c);
    out.append(row);
  }
  return out;
}

// A dump as lines of UTF-8; names hold no line breaks.
void WriteDump(const QString& path, const QStringList& dump) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(dump.join(u'\n').toUtf8());
}

QStringList ReadDump(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("(no dump)")};
  const QString text = QString::fromUtf8(file.readAll());
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Where two dumps part, for a failure's message.
QString FirstDifference(const QStringList& got, const QStringList& want) {
  int i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return QStringLiteral(
             "%1 rows, %2 expected; row %3 is \"%4\", expected "
             "\"%5\"")
      .arg(got.size())
      .arg(want.size())
      .arg(i)
      .arg(got.value(i), want.value(i));
}

// Saved files kept for opening; older ones are checked and removed.
constexpr size_t kSavedKept = 40;

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options), random_(options.seed) {}

  int Run();

 private:
  [[noreturn]] void Fail(const QString& what);
  void Note(const QString& what) { last_action_ = what; }
  // The step just done, for the history a failure prints.
  void Record();
  quint32 Below(quint32 n) { return random_() % n; }
  bool Chance(int percent) { return Below(100) < quint32(percent); }

  QWidget* Widget(const char* name) {
    auto* w = window_->findChild<QWidget*>(QLatin1String(name));
    if (w == nullptr) Fail(QStringLiteral("no widget ") + name);
    return w;
  }
  template <typename T>
  T* Get(const char* name) {
    T* w = qobject_cast<T*>(Widget(name));
    if (w == nullptr) Fail(QStringLiteral("widget of another kind: ") + name);
    return w;
  }

  void StartServers();
  void MakeWindow();
  // Runs until the window is idle: no search, no dialog, the file commands
  // back; a save or an open may finish after its command returns.
  void WaitIdle();
  // Answers a message box that should not have come: it is a finding.
  void WatchMessages();

  void Search();
  void StopWhileIdle();
  void Open();
  void Save();
  void Sort();
  void FindText();
  void Delete();
  void Clear();
  void ChooseFile(const QString& path);
  // A small catalogue saved and opened through the dialog, then cleared.
  void WarmUp();

  void CheckViewFollowsTree();
  // Reads a saved file back; it must hold what was saved.
  void CheckSaved(const QString& path, const QStringList& dump);
  void CheckSavedFiles();
  void CheckNothingLeft();

  Options options_;
  std::mt19937_64 random_;
  qint64 step_ = 0;
  QString last_action_;
  QStringList history_;  // the last steps, with the status after each
  QTemporaryDir dir_;
  std::vector<std::unique_ptr<TestServerProcess>> servers_;
  QSet<int> ports_;
  std::unique_ptr<SodiumDataProtection> protection_;
  EmptyPhoneBook phone_book_;
  CountingDialUp dial_up_;
  AppState state_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QObject> scope_;
  QString unexpected_message_;
  // What a saved file holds is kept on disk beside it, so that the
  // session's own memory does not grow with the catalogues it saves.
  struct Saved {
    QString path;
    QStringList Dump() const {
      return ReadDump(path + QStringLiteral(".dump"));
    }
  };
  std::vector<Saved> saved_;
  qint64 saves_ = 0, searches_ = 0, stops_ = 0, opens_ = 0, sorts_ = 0,
         finds_ = 0, deletes_ = 0, clears_ = 0;
};

void Soak::Record() {
  history_.append(QStringLiteral("%1: %2 -> %3 (%4 nodes)")
                      .arg(step_)
                      .arg(last_action_, Get<QLabel>("StatusLabel")->text())
                      .arg(window_->Tree().NodeCount()));
  if (history_.size() > 8) history_.removeFirst();
  if (options_.verbose) {
    std::printf("%s\n", qPrintable(history_.last()));
    std::fflush(stdout);
  }
}

void Soak::Fail(const QString& what) {
  std::fflush(stdout);
  for (const QString& line : history_) {
    std::fprintf(stderr, "window_soak: %s\n", qPrintable(line));
  }
  std::fprintf(stderr,
               "window_soak: FAILED at step %lld (seed %llu), after %s: %s\n"
               "replay: tools/soak.sh --seed %llu --steps %lld\n",
               static_cast<long long>(step_),
               static_cast<unsigned long long>(options_.seed),
               qPrintable(last_action_), qPrintable(what),
               static_cast<unsigned long long>(options_.seed),
               static_cast<long long>(step_));
  std::fflush(stderr);
  // The servers see their standard input close and end.
  std::_Exit(1);
}

void Soak::StartServers() {
  for (const Fault& f : Faults()) {
    auto server =
        std::make_unique<TestServerProcess>(TestServerScript(), f.switches);
    if (!server->ok()) {
      Fail(QStringLiteral("test server %1: %2")
               .arg(QLatin1String(f.name), server->error()));
    }
    ports_.insert(server->port());
    servers_.push_back(std::move(server));
  }
}

void Soak::MakeWindow() {
  protection_ = std::make_unique<SodiumDataProtection>(dir_.filePath("key"));
  const AppPlatform platform{.settings_path = dir_.filePath("Albumhound.ini"),
                             .catalogue_folder = dir_.path(),
                             .temp_folder = dir_.path(),
                             .protection = *protection_,
                             .phone_book = phone_book_,
                             .dial_up = dial_up_};
  window_ = std::make_unique<MainWindow>(state_, platform);
  state_.MainForm = window_.get();
  // No dial-up is offered when a first page does not come.
  window_->SetConnectionDialog(nullptr);
  window_->show();
  window_->activateWindow();
  if (!QTest::qWaitForWindowActive(window_.get())) {
    Fail(QStringLiteral("the window is not shown"));
  }
  scope_ = std::make_unique<QObject>();
}

void Soak::WatchMessages() {
  auto* timer = new QTimer(scope_.get());
  QObject::connect(timer, &QTimer::timeout, [this] {
    if (auto* box =
            qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      unexpected_message_ = box->text();
      box->reject();
    }
  });
  timer->start(20);
}

void Soak::WaitIdle() {
  auto idle = [this] {
    return !window_->IsSearching() &&
           QApplication::activeModalWidget() == nullptr &&
           Widget("BitBtn2")->isEnabled() && Widget("BitBtn3")->isEnabled() &&
           Widget("SearchButton")->isEnabled() &&
           !window_->Model().IsChanging();
  };
  if (!WaitFor(idle, 60000)) Fail(QStringLiteral("the window stays busy"));
  QApplication::processEvents();
}

void Soak::ChooseFile(const QString& path) {
  // As a user does: the name typed, Enter once the dialog takes it. Qt's
  // dialog prefers a file selected in its list to the typed name, and it
  // selects the name it was given (the last file) only when the folder has
  // been read: accepted before that, it opens the file it proposed.
  auto deadline = std::make_shared<QDeadlineTimer>(10000);
  auto* timer = new QTimer(scope_.get());
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, path] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      if (deadline->hasExpired()) timer->deleteLater();
      return;
    }
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr || deadline->hasExpired()) {
      timer->deleteLater();
      d->reject();
      return;
    }
    if (name->text() != path) name->setText(path);
    if (d->selectedFiles() != QStringList{path}) return;
    timer->deleteLater();
    QMetaObject::invokeMethod(d, "accept");
  });
  timer->start(10);
}

void Soak::WarmUp() {
  Note(QStringLiteral("warm-up: save, open and clear a small catalogue"));
  AddSample(window_->Tree());
  const QString path = dir_.filePath(QStringLiteral("warm_up.cqm"));
  ChooseFile(path);
  QTest::mouseClick(Get<QPushButton>("BitBtn3"), Qt::LeftButton);
  WaitIdle();
  if (!QFile::exists(path)) Fail(QStringLiteral("nothing saved"));
  ChooseFile(path);
  QTest::mouseClick(Get<QPushButton>("BitBtn2"), Qt::LeftButton);
  WaitIdle();
  QTest::mouseClick(Get<QPushButton>("BitBtn1"), Qt::LeftButton);
  WaitIdle();
  if (!unexpected_message_.isEmpty()) {
    Fail(QStringLiteral("the warm-up said: ") + unexpected_message_);
  }
  if (window_->Tree().NodeCount() != 0) Fail(QStringLiteral("not cleared"));
  QFile::remove(path);
}

void Soak::Search() {
  const bool musicbrainz = Chance(50);
  const size_t fault = Below(quint32(Faults().size()));
  const QStringList& words = musicbrainz ? kMbWords : kCdWords;
  const QString text = words[int(Below(quint32(words.size())))];
  const bool artist = Chance(60);
  const bool stop = Faults()[fault].needs_stop || Chance(25);
  // Stops after this many requests were answered, or after the time.
  const int stop_after_answers = int(Below(4));
  const int stop_after_ms = 50 + int(Below(600));
  const bool limit = Chance(70);
  const int most = 1 + int(Below(30));
  Note(QStringLiteral("search %1 \"%2\" %3 on %4%5")
           .arg(musicbrainz ? "MusicBrainz" : "CD database", text,
                artist ? "artist" : "album",
                QLatin1String(Faults()[fault].name),
                stop ? QStringLiteral(", Stop after %1 answers or %2 ms")
                           .arg(stop_after_answers)
                           .arg(stop_after_ms)
                     : QString()));

  Settings& s = state_.Settings;
  const TestServerProcess& server = *servers_[fault];
  s.Source =
      musicbrainz ? SearchSource::kMusicBrainz : SearchSource::kCdDatabase;
  s.DefaultConnect = false;
  s.Proxi = server.ProxyAddress();
  s.MusicBrainzUrl = "http://127.0.0.1:" + QByteArray::number(server.port());
  // Far above the public service's rate: the soak is about the window.
  s.MusicBrainzRate = 40;
  s.MaxAlbumCheck = limit;
  s.MaxAlbum = most;

  QTest::mouseClick(Get<QRadioButton>(artist ? "ArtistRadio" : "AlbumRadio"),
                    Qt::LeftButton);
  std::unique_ptr<QTimer> stopper;
  if (stop) {
    stopper = std::make_unique<QTimer>();
    QElapsedTimer clock;
    clock.start();
    QObject::connect(stopper.get(), &QTimer::timeout, [&, clock] {
      if (!window_->IsSearching()) return;
      if (Get<QProgressBar>("ProgressBar")->value() >= stop_after_answers ||
          clock.elapsed() >= stop_after_ms) {
        stopper->stop();
        auto* button = Get<QPushButton>("StopButton");
        if (button->isVisible()) {
          QTest::mouseClick(button, Qt::LeftButton);
        } else {
          QTest::keyClick(window_.get(), Qt::Key_Escape);
        }
        ++stops_;
      }
    });
    stopper->start(5);
  }
  auto* box = Get<QComboBox>("SearchBox");
  box->lineEdit()->clear();
  Type(box, box->lineEdit(), text);
  QTest::keyClick(box, Qt::Key_Return);
  WaitIdle();
  ++searches_;
}

void Soak::StopWhileIdle() {
  Note(QStringLiteral("Stop while idle"));
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  ++stops_;
}

void Soak::Save() {
  if (window_->Tree().NodeCount() == 0) return;
  const QString path =
      dir_.filePath(QStringLiteral("saved_%1.cqm").arg(saves_));
  Note(QStringLiteral("save as %1").arg(QFileInfo(path).fileName()));
  const QStringList dump = Dump(window_->Tree());
  ChooseFile(path);
  QTest::mouseClick(Get<QPushButton>("BitBtn3"), Qt::LeftButton);
  WaitIdle();
  if (!unexpected_message_.isEmpty()) {
    Fail(QStringLiteral("the save said: ") + unexpected_message_);
  }
  if (!QFile::exists(path)) Fail(QStringLiteral("nothing saved"));
  if (Dump(window_->Tree()) != dump) {
    Fail(QStringLiteral("the save changed the tree: ") +
         FirstDifference(Dump(window_->Tree()), dump));
  }
  WriteDump(path + QStringLiteral(".dump"), dump);
  saved_.push_back({path});
  ++saves_;
  // The session's own memory and the folder stay bounded: the oldest file
  // is checked now and goes.
  if (saved_.size() > kSavedKept) {
    CheckSaved(saved_.front().path, saved_.front().Dump());
    QFile::remove(saved_.front().path);
    QFile::remove(saved_.front().path + QStringLiteral(".dump"));
    saved_.erase(saved_.begin());
  }
}

void Soak::Open() {
  if (saved_.empty()) return;
  // A search replaces what the tree holds, an open adds to it: keep it to
  // a size where a step stays short.
  if (window_->Tree().NodeCount() > 3000) Clear();
  const Saved& file = saved_[Below(quint32(saved_.size()))];
  const QStringList dump = file.Dump();
  Note(QStringLiteral("open %1").arg(QFileInfo(file.path).fileName()));
  const QStringList before = Dump(window_->Tree());
  ChooseFile(file.path);
  QTest::mouseClick(Get<QPushButton>("BitBtn2"), Qt::LeftButton);
  WaitIdle();
  if (!unexpected_message_.isEmpty()) {
    Fail(QStringLiteral("the open said: ") + unexpected_message_);
  }
  if (Dump(window_->Tree()) != before + dump) {
    Fail(QStringLiteral("the open did not add the file's nodes: ") +
         FirstDifference(Dump(window_->Tree()), before + dump));
  }
  ++opens_;
}

void Soak::Sort() {
  QHeaderView* header = Get<QHeaderView>("ColumnHeader");
  const int column = int(Below(kColumnCount));
  Note(QStringLiteral("sort by column %1").arg(column));
  // The name column may be too narrow to click on.
  if (header->sectionSize(column) < 4) return;
  const QPoint at(
      header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
      header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  ++sorts_;
}

void Soak::FindText() {
  // A word of a node's name, or one that is nowhere.
  QString text = QStringLiteral("zzz nowhere");
  const QStringList dump = Dump(window_->Tree());
  if (!dump.isEmpty() && Chance(80)) {
    const QString name =
        dump[int(Below(quint32(dump.size())))].section(u'|', 1, 1);
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) text = words[int(Below(quint32(words.size())))];
  }
  Note(QStringLiteral("find \"%1\"").arg(text));
  auto* box = Get<QLineEdit>("FindBox");
  box->clear();
  Type(box, box, text);
  const int times = 1 + int(Below(3));
  for (int i = 0; i < times; ++i) QTest::keyClick(box, Qt::Key_Return);
  ++finds_;
}

void Soak::Delete() {
  CatalogueTree& tree = window_->Tree();
  const int count = tree.NodeCount();
  if (count == 0) return;
  int pick = int(Below(quint32(count)));
  CatalogueNode* node = tree.FirstTopLevel();
  while (pick-- > 0) node = tree.NextInPreOrder(node);
  Note(QStringLiteral("delete \"%1\"").arg(tree.GetCell(node, kName)));
  QTreeView* view = window_->CatalogueView();
  // A dialog closed before may have left another window active.
  if (!window_->isActiveWindow()) {
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) {
      Fail(QStringLiteral("the window does not become active"));
    }
  }
  view->setFocus();
  view->setCurrentIndex(window_->Model().IndexOf(node));
  QApplication::processEvents();
  if (tree.Selected() != node) {
    Fail(QStringLiteral("the view's current row is not the tree's selection"));
  }
  const int below = 1 + [&] {
    int n = 0;
    for (CatalogueNode* c = tree.NextInPreOrder(node);
         c != nullptr && tree.LevelOf(c) > tree.LevelOf(node);
         c = tree.NextInPreOrder(c)) {
      ++n;
    }
    return n;
  }();
  QTest::keyClick(view, Qt::Key_Delete);
  WaitIdle();
  // The node goes with what is below it, and an album left without tracks.
  const int gone = count - tree.NodeCount();
  if (gone != below && gone != below + 1) {
    Fail(QStringLiteral("delete took %1 nodes, not %2").arg(gone).arg(below));
  }
  ++deletes_;
}

void Soak::Clear() {
  Note(QStringLiteral("clear"));
  QTest::mouseClick(Get<QPushButton>("BitBtn1"), Qt::LeftButton);
  WaitIdle();
  if (window_->Tree().NodeCount() != 0) Fail(QStringLiteral("not cleared"));
  ++clears_;
}

void Soak::CheckViewFollowsTree() {
  CatalogueModel& model = window_->Model();
  CatalogueTree& tree = window_->Tree();
  if (model.columnCount() != kColumnCount) Fail(QStringLiteral("columns"));
  int shown = 0;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& at) {
    CatalogueNode* parent = model.NodeAt(at);
    const int rows = model.rowCount(at);
    if (rows != (parent ? tree.ChildCount(parent) : tree.TopLevelCount())) {
      Fail(QStringLiteral("the view shows %1 rows under \"%2\", the tree "
                          "holds %3")
               .arg(rows)
               .arg(parent ? tree.GetCell(parent, kName) : QString())
               .arg(parent ? tree.ChildCount(parent) : tree.TopLevelCount()));
    }
    for (int row = 0; row < rows; ++row) {
      const QModelIndex child = model.index(row, 0, at);
      CatalogueNode* node = model.NodeAt(child);
      if (node != tree.ChildAt(parent, row)) {
        Fail(QStringLiteral("row %1 of the view is another node").arg(row));
      }
      for (int c = 0; c < kColumnCount; ++c) {
        const QString text =
            model.data(model.index(row, c, at), Qt::DisplayRole).toString();
        if (text != tree.GetCell(node, c)) {
          Fail(QStringLiteral("the view shows \"%1\" for \"%2\"")
                   .arg(text, tree.GetCell(node, c)));
        }
      }
      ++shown;
      walk(child);
    }
  };
  walk(QModelIndex());
  if (shown != tree.NodeCount()) {
    Fail(QStringLiteral("the view shows %1 nodes of %2")
             .arg(shown)
             .arg(tree.NodeCount()));
  }
}

void Soak::CheckSaved(const QString& path, const QStringList& dump) {
  CatalogueTree tree;
  QString error;
  if (!LoadCatalogue(tree, path, &error)) {
    Fail(QStringLiteral("%1 does not read: %2").arg(path, error));
  }
  if (Dump(tree) != dump) {
    Fail(QStringLiteral("%1 reads otherwise than it was saved: %2")
             .arg(path, FirstDifference(Dump(tree), dump)));
  }
}

void Soak::CheckSavedFiles() {
  for (const Saved& file : saved_) CheckSaved(file.path, file.Dump());
}

void Soak::CheckNothingLeft() {
  const QList<int> children = Children();
  if (children.size() != int(servers_.size())) {
    Fail(QStringLiteral("%1 child processes besides the servers")
             .arg(children.size() - int(servers_.size())));
  }
  // The servers close their ends once the window's are closed.
  if (!WaitFor([this] { return OpenConnections(ports_) == 0; }, 5000)) {
    Fail(QStringLiteral("%1 connections still open")
             .arg(OpenConnections(ports_)));
  }
  servers_.clear();
  if (!WaitFor([] { return Children().isEmpty(); }, 10000)) {
    Fail(QStringLiteral("a child process outlived the session"));
  }
}

int Soak::Run() {
  if (!dir_.isValid()) Fail(QStringLiteral("no temporary folder"));
  StartServers();
  MakeWindow();
  WatchMessages();
  // What the window builds on the first save and open and keeps, its
  // catalogue dialog among them, is built before the first step: part of
  // what the first steps are measured against, as of the last ones.
  WarmUp();
  QApplication::processEvents();
  const int threads_at_start = ThreadCount();
  QElapsedTimer clock;
  clock.start();
  const qint64 window = options_.window;
  // The median of the first and of the last `window` steps, each read when
  // the catalogue is empty: memory that grows with nothing shown is what a
  // leak looks like, what a big catalogue takes is not.
  std::vector<qint64> first_window;
  std::deque<qint64> last_window;  // the steps of the readings below
  std::deque<qint64> last_rss_values;
  for (step_ = 1;; ++step_) {
    if (options_.steps > 0 && step_ > options_.steps) break;
    if (options_.minutes > 0 && clock.elapsed() > options_.minutes * 60000) {
      break;
    }
    unexpected_message_.clear();
    Note(QStringLiteral("nothing to do"));  // a step with nothing to act on
    const quint32 roll = Below(100);
    if (roll < 45) {
      Search();
    } else if (roll < 50) {
      StopWhileIdle();
    } else if (roll < 60) {
      Save();
    } else if (roll < 67) {
      Open();
    } else if (roll < 77) {
      Sort();
    } else if (roll < 85) {
      FindText();
    } else if (roll < 95) {
      Delete();
    } else {
      Clear();
    }
    WaitIdle();
    if (!unexpected_message_.isEmpty()) {
      Fail(QStringLiteral("a message box: ") + unexpected_message_);
    }
    CheckViewFollowsTree();
    Record();
    const qint64 rss = MeasuredKiB();
    if (window_->Tree().NodeCount() == 0) {
      if (step_ <= window) first_window.push_back(rss);
      last_window.push_back(step_);
      last_rss_values.push_back(rss);
    }
    while (!last_window.empty() && last_window.front() <= step_ - window) {
      last_window.pop_front();
      last_rss_values.pop_front();
    }
    if (step_ % 100 == 0) {
      std::printf(
          "step %lld: %lld searches, %lld saves, %d nodes, %s %lld KiB, "
          "resident %lld KiB\n",
          static_cast<long long>(step_), static_cast<long long>(searches_),
          static_cast<long long>(saves_), window_->Tree().NodeCount(),
          kMeasured, static_cast<long long>(rss),
          static_cast<long long>(ResidentKiB()));
      std::fflush(stdout);
    }
  }
  const qint64 steps = step_ - 1;
  Note(QStringLiteral("the last step"));
  CheckSavedFiles();
  std::printf(
      "window_soak: seed %llu, %lld steps in %.1f min: %lld searches, %lld "
      "stops, %lld saves, %lld opens, %lld sorts, %lld finds, %lld deletes, "
      "%lld clears\n",
      static_cast<unsigned long long>(options_.seed),
      static_cast<long long>(steps), clock.elapsed() / 60000.0,
      static_cast<long long>(searches_), static_cast<long long>(stops_),
      static_cast<long long>(saves_), static_cast<long long>(opens_),
      static_cast<long long>(sorts_), static_cast<long long>(finds_),
      static_cast<long long>(deletes_), static_cast<long long>(clears_));
  const qint64 first_rss = Median(first_window);
  const qint64 last_rss = Median(
      std::vector<qint64>(last_rss_values.begin(), last_rss_values.end()));
  if (steps >= 2 * window && !first_window.empty() &&
      !last_rss_values.empty()) {
    std::printf(
        "window_soak: median %s with an empty catalogue in the first %lld "
        "steps: %lld KiB (%zu readings), in the last %lld of %lld: %lld KiB "
        "(%zu readings, %+.1f%%)\n",
        kMeasured, static_cast<long long>(window),
        static_cast<long long>(first_rss), first_window.size(),
        static_cast<long long>(window), static_cast<long long>(steps),
        static_cast<long long>(last_rss), last_rss_values.size(),
        100.0 * double(last_rss - first_rss) / double(first_rss));
    if (last_rss > first_rss * 11 / 10) {
      Fail(QStringLiteral("memory grew from %1 KiB to %2 KiB")
               .arg(first_rss)
               .arg(last_rss));
    }
  } else {
    std::printf(
        "window_soak: too few steps for the memory check (%lld of "
        "%lld)\n",
        static_cast<long long>(steps), static_cast<long long>(2 * window));
  }
  std::fflush(stdout);

  window_.reset();
  scope_.reset();
  state_.MainForm = nullptr;
  QApplication::processEvents();
  QThreadPool::globalInstance()->waitForDone();
  if (!WaitFor([&] { return ThreadCount() <= threads_at_start; }, 10000)) {
    Fail(QStringLiteral("%1 threads, %2 at the start")
             .arg(ThreadCount())
             .arg(threads_at_start));
  }
  CheckNothingLeft();
  std::printf("window_soak: passed\n");
  return 0;
}

bool ParseOptions(const QStringList& args, Options* o) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--verbose") {
      o->verbose = true;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    bool ok = false;
    const QString v = args[++i];
    if (a == u"--seed") {
      o->seed = v.toULongLong(&ok);
    } else if (a == u"--steps") {
      o->steps = v.toLongLong(&ok);
    } else if (a == u"--minutes") {
      o->minutes = v.toDouble(&ok);
    } else if (a == u"--window") {
      o->window = v.toLongLong(&ok);
      ok = ok && o->window > 0;
    }
    if (!ok) return false;
  }
  return o->steps > 0 || o->minutes > 0;
}

}  // namespace
}  // namespace albumhound::soak

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Albumhound soak");
  albumhound::InitViewResources();
  albumhound::soak::Options options;
  if (!albumhound::soak::ParseOptions(QApplication::arguments(), &options)) {
    std::fprintf(stderr,
                 "usage: window_soak [--seed S] [--steps N] [--minutes M] "
                 "[--window W] [--verbose]\n");
    return 2;
  }
  return albumhound::soak::Soak(options).Run();
}

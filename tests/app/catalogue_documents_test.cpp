// Catalogues that come from outside the window's own dialog: dropped on the
// window, named on the program's command line, handed over by a second
// start. And where the real program keeps its files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTreeView>
#include <QUrl>

#include "app/startup.h"
#include "catalogue/catalogue_file.h"
#include "platform/settings_location.h"
#include "support/catalogue_trees.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// A catalogue file holding the sample tree.
void WriteSampleCatalogue(const QString& path) {
  CatalogueTree tree;
  AddSample(tree);
  QString error;
  ASSERT_TRUE(SaveCatalogue(tree, path, &error,
                            {.temp_directory = QFileInfo(path).path()}))
      << error.toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// What the menu's open says about `path`.
QString OpenMessageFor(const QString& path) {
  CatalogueTree tree;
  QString error;
  EXPECT_FALSE(LoadCatalogue(tree, path, &error));
  return error;
}

int Mode(const QString& path) {
  struct stat st = {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return st.st_mode & 07777;
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                QDir::Hidden);
}

class DropTest : public WindowTest {
 protected:
  // Drags `data` over the window and drops it there, as the window system
  // hands it over; whether the window took the drag.
  bool DragAndDrop(QMimeData& data) {
    MainWindow& w = Window();
    const QPoint at = w.CatalogueView()->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    return drop.isAccepted();
  }
  // Answers every message box; their texts are kept.
  void CountMessages() {
    OnModal<QMessageBox>([this](QMessageBox* box) {
      messages_.append(box->text());
      box->accept();
      CountMessages();
    });
  }
  QStringList messages_;
};

TEST_F(DropTest, TheTreeHandsDropsOnToTheWindow) {
  MainWindow& w = Window();
  w.show();
  // A drop goes to the nearest widget under it that takes drops.
  QWidget* target = w.childAt(w.CatalogueView()->geometry().center());
  ASSERT_NE(target, nullptr);
  while (target != nullptr && !target->acceptDrops()) {
    target = target->parentWidget();
  }
  EXPECT_EQ(target, &w);
}

TEST_F(DropTest, DroppedCataloguesOpen) {
  WriteSampleCatalogue(Path("one.cqm"));
  WriteSampleCatalogue(Path("two.cqm"));
  Window().show();
  CountMessages();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path("one.cqm")),
                QUrl::fromLocalFile(Path("two.cqm"))});
  ASSERT_TRUE(DragAndDrop(data));
  // Both are added, as the menu's open adds them.
  ASSERT_TRUE(WaitFor([&] { return Window().Tree().NodeCount() == 6; }, 5000));
  CatalogueTree expected;
  AddSample(expected);
  AddSample(expected);
  EXPECT_EQ(NodeRows(Window().Tree()), NodeRows(expected));
  EXPECT_EQ(Window().Model().rowCount(), 2);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DropTest, ABadDroppedFileSaysWhatTheMenuSays) {
  WriteFile(Path("bad.cqm"), "not a catalogue");
  Window().show();
  CountMessages();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path("bad.cqm"))});
  ASSERT_TRUE(DragAndDrop(data));
  ASSERT_TRUE(WaitFor([&] { return !messages_.isEmpty(); }, 5000));
  EXPECT_EQ(messages_, QStringList{OpenMessageFor(Path("bad.cqm"))});
  EXPECT_EQ(Window().Tree().NodeCount(), 0);
}

TEST_F(DropTest, WhatIsNoLocalFileIsNotTaken) {
  Window().show();
  QMimeData text;
  text.setText(QStringLiteral("Pink Floyd"));
  EXPECT_FALSE(DragAndDrop(text));
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/a.cqm"))});
  EXPECT_FALSE(DragAndDrop(web));
  QTest::qWait(50);
  EXPECT_EQ(Window().Tree().NodeCount(), 0);
}

// The program itself: RunProgram here as the first copy, the built program
// as later starts, each user's folder in a scratch folder.
class ProgramDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* folder : {"home", "run", "program", "work"}) {
      ASSERT_TRUE(QDir(dir_.path()).mkdir(QLatin1String(folder)));
    }
    ASSERT_TRUE(QFile::setPermissions(Path("run"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner));
    program_ = Path("program/albumhound");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ALBUMHOUND_PROGRAM), program_));
    env_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      env_.remove(QLatin1String(name));
    }
    env_.insert(QStringLiteral("HOME"), Path("home"));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  QString Path(const char* name) const {
    return dir_.filePath(QLatin1String(name));
  }

  // Starts the built program in the work folder with `arguments`.
  std::unique_ptr<QProcess> Start(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    process->setWorkingDirectory(Path("work"));
    process->start(program_, arguments);
    return process;
  }

  QTemporaryDir dir_;
  QString program_;
  QProcessEnvironment env_;
};

// The places of a copy installed in program/ for a user whose home is home/.
FileLocations InstalledPlaces(const QString& root) {
  FileLocations places;
  places.settings_path = root + "/home/.config/albumhound/Albumhound.ini";
  places.catalogue_folder = root + "/home";
  places.temp_folder = root + "/home/.cache/albumhound";
  places.key_folder = root + "/home/.config/albumhound";
  places.socket_path = root + "/run/Houndpad";
  return places;
}

TEST_F(ProgramDocumentsTest, CommandLineFilesOpenAndALaterStartHandsItsOver) {
  WriteSampleCatalogue(Path("work/first.cqm"));
  WriteFile(Path("work/bad.cqm"), "not a catalogue");
  WriteSampleCatalogue(Path("work/second.cqm"));
  const QDir work(Path("work"));

  QStringList messages;
  int nodes_at_start = -1;
  int nodes_handed = -1;
  int second_exit = -1;
  int missing_exit = -1;
  QByteArray missing_said;
  QObject scope;
  OnModal<QMessageBox>(&scope, [&](QMessageBox* box) {
    messages.append(box->text());
    box->accept();
  });
  QTimer::singleShot(0, [&] {
    MainWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* main = qobject_cast<MainWindow*>(w)) window = main;
    }
    ASSERT_NE(window, nullptr);
    WaitFor([&] { return !messages.isEmpty(); }, 10000);
    nodes_at_start = window->Tree().NodeCount();

    // By a relative name: the running copy has another working folder.
    auto second = Start({QStringLiteral("second.cqm")});
    WaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000);
    second_exit = second->exitCode();
    WaitFor([&] { return window->Tree().NodeCount() == 6; }, 10000);
    nodes_handed = window->Tree().NodeCount();

    auto missing = Start({QStringLiteral("missing.cqm")});
    WaitFor([&] { return missing->state() == QProcess::NotRunning; }, 20000);
    missing_exit = missing->exitCode();
    missing_said = missing->readAllStandardError();
    QTest::qWait(100);
    window->close();
  });
  // Should a step above hang, the run still ends.
  QTimer::singleShot(60000, [] { QApplication::closeAllWindows(); });
  // The first copy gets the names as the user typed them.
  const QString here = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work.path()));
  const int code =
      RunProgram(InstalledPlaces(dir_.path()),
                 {QStringLiteral("first.cqm"), QStringLiteral("bad.cqm")});
  QDir::setCurrent(here);

  EXPECT_EQ(code, 0);
  // The good file opened, the bad one said what the menu says.
  EXPECT_EQ(nodes_at_start, 3);
  EXPECT_EQ(messages, QStringList{OpenMessageFor(work.filePath("bad.cqm"))});
  EXPECT_EQ(second_exit, 0);
  EXPECT_EQ(nodes_handed, 6);
  // Nothing to hand over: told, and not reported as done.
  EXPECT_EQ(missing_exit, 1);
  EXPECT_TRUE(missing_said.contains("missing.cqm does not exist"))
      << missing_said.toStdString();
  // The first copy saved its settings at its close, in the user's folder.
  EXPECT_TRUE(
      QFileInfo::exists(Path("home/.config/albumhound/Albumhound.ini")));
  EXPECT_EQ(Entries(Path("program")), QStringList{"albumhound"});
}

// Copied anywhere and started there, the program writes nothing beside
// itself unless a settings file there makes it a portable copy.
TEST_F(ProgramDocumentsTest, AnInstalledCopyWritesNothingBesideItself) {
  auto first = Start({});
  ASSERT_TRUE(first->waitForStarted(10000));
  ASSERT_TRUE(
      WaitFor([&] { return QFileInfo::exists(Path("run/Houndpad")); }, 20000));
  WriteSampleCatalogue(Path("work/a.cqm"));
  auto second = Start({Path("work/a.cqm")});
  ASSERT_TRUE(second->waitForFinished(20000));
  EXPECT_EQ(second->exitCode(), 0);
  first->kill();
  first->waitForFinished(5000);

  EXPECT_EQ(Entries(Path("program")), QStringList{"albumhound"});
  EXPECT_EQ(Mode(Path("home/.config/albumhound")), 0700);
  EXPECT_EQ(Mode(Path("home/.cache/albumhound")), 0700);
}

TEST_F(ProgramDocumentsTest, APortableCopyKeepsToItsFolder) {
  WriteFile(Path("program/Albumhound.ini"), "MaxAlbum=7\r\n");
  auto first = Start({});
  ASSERT_TRUE(first->waitForStarted(10000));
  ASSERT_TRUE(
      WaitFor([&] { return QFileInfo::exists(Path("run/Houndpad")); }, 20000));
  first->kill();
  first->waitForFinished(5000);
  EXPECT_FALSE(QFileInfo::exists(Path("home/.config/albumhound")));
  EXPECT_FALSE(QFileInfo::exists(Path("home/.cache/albumhound")));
  EXPECT_EQ(Entries(Path("program")),
            (QStringList{"albumhound", "Albumhound.ini"}));
}

}  // namespace
}  // namespace albumhound::testing

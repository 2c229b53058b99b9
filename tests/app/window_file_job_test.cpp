// A save runs off the window's thread: while its file is being written the
// window turns its event loop, refuses what would change the tree, and a
// close waits for the save to end.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "catalogue/catalogue_file.h"
#include "platform/file_system_calls.h"
#include "support/catalogue_trees.h"
#include "support/files.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Real calls, but the first write waits until Release (at most ten seconds,
// so that a test that never releases still ends).
class BlockingFileCalls : public FileSystemCalls {
 public:
  BlockingFileCalls() : before_(SetFileSystemCallsForTesting(this)) {}
  ~BlockingFileCalls() override {
    Release();
    SetFileSystemCallsForTesting(before_);
  }

  ssize_t Write(int fd, const void* data, size_t size) override {
    std::unique_lock lock(mutex_);
    if (!entered_) {
      entered_ = true;
      released_.wait_for(lock, std::chrono::seconds(10),
                         [this] { return release_; });
    }
    lock.unlock();
    return FileSystemCalls::Write(fd, data, size);
  }

  bool Entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool entered_ = false;
  bool release_ = false;
  FileSystemCalls* before_;
};

class WindowFileJobTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Window().show();
    CatalogueTree& tree = Window().Tree();
    AddSample(tree);
    CatalogueNode* artist = AddNamed(tree, nullptr, QStringLiteral("Zed"));
    CatalogueNode* album =
        AddNamed(tree, artist, QStringLiteral("Late"), QStringLiteral("2001"));
    AddNamed(tree, album, QStringLiteral("B"), QStringLiteral("2"));
    AddNamed(tree, album, QStringLiteral("A"), QStringLiteral("1"));
    rows_ = NodeRows(tree);
    // What the save must write, made without the window.
    SaveCatalogueOptions options;
    options.code_page = state_.CodePage;
    options.temp_directory = dir_.path();
    QString error;
    ASSERT_TRUE(SaveCatalogue(tree, Path("reference.cqm"), &error, options));
    expected_ = ReadFile(Path("reference.cqm"));
    // A track selected, so that Delete would have something to delete.
    tree.Select(tree.FirstChild(album));
  }

  // Runs `during` from the window's event loop once the save is blocked in
  // its first write, then lets the save go on; returns what the save gave.
  bool SaveBlocked(const QString& target, const std::function<void()>& during) {
    BlockingFileCalls calls;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(WaitFor([&] { return calls.Entered(); }, 10000));
      during();
      ran = true;
      calls.Release();
    });
    const bool saved = Window().SaveCatalogueFile(target);
    EXPECT_TRUE(ran) << "the event loop did not turn during the save";
    return saved;
  }

  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }

  QStringList rows_;
  QByteArray expected_;
};

TEST_F(WindowFileJobTest, ASaveInProgressRefusesEveryChangeOfTheTree) {
  MainWindow& window = Window();
  const QString target = Path("saved.cqm");
  ASSERT_TRUE(SaveBlocked(target, [&] {
    // The commands show that they are refused...
    for (const char* name : {"SearchButton", "BitBtn1", "BitBtn2", "BitBtn3"}) {
      EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(window.CatalogueView()->header()->sectionsClickable());
    EXPECT_FALSE(window.TreeMenu()->actions().first()->isEnabled());
    EXPECT_EQ(Status(), QStringLiteral("Saving the catalogue saved.cqm"));
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    if (Button("BitBtn1")->isEnabled()) return;  // a search would go out
    // ...and are, however they come.
    QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);
    window.NewCommand();
    window.DeleteCommand();
    emit window.CatalogueView()->header()->sectionClicked(0);
    emit window.CatalogueView()->header()->sectionClicked(1);
    window.SearchCommand();
    EXPECT_FALSE(window.SaveCatalogueFile(Path("other.cqm")));
    EXPECT_FALSE(window.OpenCatalogueFile(Path("reference.cqm")));
    EXPECT_EQ(NodeRows(window.Tree()), rows_);
  }));
  EXPECT_EQ(ReadFile(target), expected_);
  EXPECT_FALSE(QFileInfo::exists(Path("other.cqm")));
  EXPECT_EQ(NodeRows(window.Tree()), rows_);
  // Everything is back once the save is done.
  for (const char* name : {"SearchButton", "BitBtn1", "BitBtn2", "BitBtn3"}) {
    EXPECT_TRUE(Button(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(window.CatalogueView()->header()->sectionsClickable());
  EXPECT_TRUE(window.TreeMenu()->actions().first()->isEnabled());
  EXPECT_NE(window.cursor().shape(), Qt::WaitCursor);
  window.NewCommand();
  EXPECT_EQ(window.Tree().NodeCount(), 0);
}

// Files handed over or dropped while a save runs are not lost: they wait
// for it, then open in the order they came.
TEST_F(WindowFileJobTest, FilesHandedOverDuringASaveOpenAfterIt) {
  MainWindow& window = Window();
  const QString target = Path("saved.cqm");
  ASSERT_TRUE(SaveBlocked(target, [&] {
    window.OpenCatalogueFiles({Path("reference.cqm")});
    window.OpenCatalogueFiles({Path("reference.cqm")});
    EXPECT_EQ(NodeRows(window.Tree()), rows_);
  }));
  EXPECT_EQ(ReadFile(target), expected_);
  EXPECT_TRUE(WaitFor(
      [&] { return NodeRows(window.Tree()).size() == rows_.size() * 3; },
      10000));
  EXPECT_EQ(NodeRows(window.Tree()), rows_ + rows_ + rows_);
  ExpectModelFollowsTree();
}

TEST_F(WindowFileJobTest, AClosingWindowFinishesTheSaveFirst) {
  bool shut_down = false;
  QObject::connect(&Window(), &MainWindow::ShutDown, [&] { shut_down = true; });
  const QString target = Path("saved.cqm");
  ASSERT_TRUE(SaveBlocked(target, [&] {
    Window().close();
    EXPECT_FALSE(shut_down);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(QFileInfo::exists(target));
  }));
  EXPECT_EQ(ReadFile(target), expected_);
  // The close came after the save.
  EXPECT_TRUE(shut_down);
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(WindowFileJobTest, AFailedSaveShowsItsReasonAfterTheJob) {
  bool refused = false;
  OnModal<QMessageBox>([&](QMessageBox* box) {
    refused = box->text().contains(QStringLiteral("Cannot save the catalogue"));
    box->accept();
  });
  EXPECT_FALSE(Window().SaveCatalogueFile(Path("no/such/folder/x.cqm")));
  EXPECT_TRUE(refused);
  EXPECT_EQ(NodeRows(Window().Tree()), rows_);
  EXPECT_TRUE(Button("BitBtn3")->isEnabled());
}

TEST_F(WindowFileJobTest, AnOpenAddsTheFilesNodesAfterTheTreesOwn) {
  ASSERT_TRUE(Window().OpenCatalogueFile(Path("reference.cqm")));
  EXPECT_EQ(NodeRows(Window().Tree()), rows_ + rows_);
  ExpectModelFollowsTree();
}

}  // namespace
}  // namespace albumhound::testing

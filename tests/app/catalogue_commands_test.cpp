#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <cerrno>

#include "app/view/catalogue_model.h"
#include "catalogue/catalogue_file.h"
#include "support/case_name.h"
#include "support/catalogue_trees.h"
#include "support/failing_file_calls.h"
#include "support/files.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// The file name field of Qt's own file dialog.
QLineEdit* NameField(QFileDialog* dialog) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  EXPECT_NE(edit, nullptr);
  return edit;
}

class CatalogueCommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Window().show();
  }

  // Chooses `path` in the next catalogue dialog; what it showed is kept.
  void ChooseInDialog(const QString& path) {
    OnModal<QFileDialog>([this, path](QFileDialog* d) {
      seen_title_ = d->windowTitle();
      seen_filters_ = d->nameFilters();
      seen_mode_ = d->acceptMode();
      seen_folder_ = d->directory().absolutePath();
      QLineEdit* name = NameField(d);
      seen_name_ = name->text();
      // Typed, as a user would.
      name->setText(path);
      QMetaObject::invokeMethod(d, "accept");
    });
  }
  void CancelDialog() {
    OnModal<QFileDialog>([this](QFileDialog* d) {
      seen_title_ = d->windowTitle();
      d->reject();
    });
  }
  // Answers the next message box with `button`; its text is kept.
  void AnswerMessage(QMessageBox::StandardButton button) {
    OnModal<QMessageBox>([this, button](QMessageBox* box) {
      message_ = box->text();
      ++messages_;
      if (QAbstractButton* b = box->button(button)) {
        b->click();
      } else {
        box->reject();
      }
    });
  }

  QString seen_title_;
  QStringList seen_filters_;
  QFileDialog::AcceptMode seen_mode_ = QFileDialog::AcceptOpen;
  QString seen_folder_;
  QString seen_name_;
  QString message_;
  int messages_ = 0;
};

TEST_F(CatalogueCommandsTest, SaveAndOpenRoundTripThroughTheDialog) {
  AddSample(Window().Tree());
  const QStringList before = NodeRows(Window().Tree());

  ChooseInDialog(Path("mine.list"));
  Find<QPushButton>("BitBtn3")->click();
  EXPECT_EQ(seen_title_, QStringLiteral("Specify name of the catalogue"));
  EXPECT_EQ(seen_filters_,
            QStringList{QStringLiteral("File of the catalogue (*.cqm)")});
  EXPECT_EQ(seen_mode_, QFileDialog::AcceptSave);
  EXPECT_EQ(seen_folder_, QDir(dir_.path()).absolutePath());
  // The first artist's name is proposed.
  EXPECT_EQ(seen_name_, QStringLiteral("Artist One"));
  // Saved under the name rule: the extension becomes ".cqm".
  ASSERT_TRUE(QFile::exists(Path("mine.cqm")));
  EXPECT_FALSE(QFile::exists(Path("mine.list")));
  // The temporary file is gone.
  EXPECT_FALSE(QFile::exists(Path("temp")));

  // Opening adds the file's nodes to what the tree holds.
  ChooseInDialog(Path("mine.cqm"));
  Find<QPushButton>("BitBtn2")->click();
  EXPECT_EQ(seen_title_, QStringLiteral("Select the catalogue"));
  EXPECT_EQ(seen_mode_, QFileDialog::AcceptOpen);
  // The name field shows the file last saved, as it was saved.
  EXPECT_EQ(seen_name_, QStringLiteral("mine.cqm"));
  EXPECT_EQ(NodeRows(Window().Tree()), before + before);
  EXPECT_EQ(Window().Model().rowCount(), 2);

  // Into an empty tree, the same nodes come back.
  Find<QPushButton>("BitBtn1")->click();
  ChooseInDialog(Path("mine.cqm"));
  Window().OpenCommand();
  EXPECT_EQ(NodeRows(Window().Tree()), before);
  EXPECT_EQ(messages_, 0);
}

TEST_F(CatalogueCommandsTest, SaveOfAnEmptyTreeAsksNothing) {
  CancelDialog();
  Window().SaveCommand();
  QTest::qWait(100);
  EXPECT_TRUE(seen_title_.isEmpty());
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.cqm")}).isEmpty());
}

TEST_F(CatalogueCommandsTest, CancelChangesNothing) {
  AddSample(Window().Tree());
  CancelDialog();
  Window().SaveCommand();
  EXPECT_EQ(seen_title_, QStringLiteral("Specify name of the catalogue"));
  CancelDialog();
  Window().OpenCommand();
  EXPECT_EQ(seen_title_, QStringLiteral("Select the catalogue"));
  EXPECT_EQ(Window().Tree().NodeCount(), 3);
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.cqm")}).isEmpty());
}

TEST_F(CatalogueCommandsTest, ReplacingAFileIsConfirmed) {
  AddSample(Window().Tree());
  QFile old_file(Path("old.cqm"));
  ASSERT_TRUE(old_file.open(QIODevice::WriteOnly));
  old_file.write("keep me");
  old_file.close();

  // The dialog asks about the name as chosen: "No" keeps the file, and the
  // dialog stays open for another name.
  ChooseInDialog(Path("old.cqm"));
  OnModal<QMessageBox>([this](QMessageBox* box) {
    ++messages_;
    box->button(QMessageBox::No)->click();
    OnModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
  });
  Window().SaveCommand();
  EXPECT_EQ(messages_, 1);
  QFile check(Path("old.cqm"));
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("keep me"));
  check.close();

  // A chosen "old.txt" is saved as "old.cqm": that is asked about as well.
  ChooseInDialog(Path("old.txt"));
  AnswerMessage(QMessageBox::No);
  Window().SaveCommand();
  EXPECT_EQ(messages_, 2);
  EXPECT_TRUE(message_.contains(QStringLiteral("old.cqm")))
      << message_.toStdString();
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("keep me"));
  check.close();

  ChooseInDialog(Path("old.txt"));
  AnswerMessage(QMessageBox::Yes);
  Window().SaveCommand();
  QByteArray text;
  QString error;
  ASSERT_TRUE(ReadCatalogueText(Path("old.cqm"), &text, &error))
      << error.toStdString();
  EXPECT_TRUE(text.contains("Artist One"));
}

TEST_F(CatalogueCommandsTest, ProposedNameNeverNamesAFolder) {
  Window().Tree().AddNode(nullptr, {QStringLiteral("AC/DC"), {}, {}, {}},
                          "AC/DC");
  OnModal<QFileDialog>([this](QFileDialog* d) {
    seen_name_ = NameField(d)->text();
    d->reject();
  });
  Window().SaveCommand();
  EXPECT_EQ(seen_name_, QStringLiteral("AC_DC"));
}

struct ProposalCase {
  std::string name;
  const char* artist;
  const char* proposed;
};

void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.name; }

class ProposedNameTest : public CatalogueCommandsTest,
                         public ::testing::WithParamInterface<ProposalCase> {};

// Whatever the first artist is called, the save dialog proposes a plain
// name in the folder of the last catalogue: never a path, never a folder.
TEST_P(ProposedNameTest, IsAPlainFileNameInTheLastFolder) {
  AddSample(Window().Tree());
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  // A whole path typed the time before.
  ChooseInDialog(Path("sub/first.cqm"));
  Window().SaveCommand();
  ASSERT_TRUE(QFile::exists(Path("sub/first.cqm")));

  Window().NewCommand();
  const QString artist = QString::fromUtf8(GetParam().artist);
  Window().Tree().AddNode(nullptr, {artist, {}, {}, {}}, artist.toUtf8());
  OnModal<QFileDialog>([this](QFileDialog* d) {
    seen_folder_ = d->directory().absolutePath();
    seen_name_ = NameField(d)->text();
    d->reject();
  });
  Window().SaveCommand();
  EXPECT_EQ(seen_name_, QString::fromUtf8(GetParam().proposed));
  EXPECT_EQ(seen_folder_, QDir(Path("sub")).absolutePath());
}

INSTANTIATE_TEST_SUITE_P(
    Artists, ProposedNameTest,
    ::testing::Values(ProposalCase{"Plain", "Queen", "Queen"},
                      ProposalCase{"Empty", "", ""},
                      ProposalCase{"Dot", ".", ""},
                      ProposalCase{"DotDot", "..", ""},
                      ProposalCase{"Slashes", "../AC/DC", ".._AC_DC"},
                      ProposalCase{"Dots", "...", "..."}),
    testing::CaseName());

// Keys as the system delivers them: to the open pop-up when there is one.
void Type(QWidget* field, const QString& text) {
  for (const QChar c : text) {
    QWidget* target = QApplication::activePopupWidget();
    QTest::keyClick(target != nullptr ? target : field, c.toLatin1());
  }
}
void PressEnter(QWidget* field) {
  QWidget* target = QApplication::activePopupWidget();
  QTest::keyClick(target != nullptr ? target : field, Qt::Key_Return);
}

// A visible completion pop-up anywhere in the program.
bool PopupShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowType() == Qt::Popup) return true;
  }
  return false;
}

TEST_F(CatalogueCommandsTest, TypedPathAndEnterLeaveNoCompletionBehind) {
  AddSample(Window().Tree());
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(Window().SaveCatalogueFile(Path("sub/mine.cqm")));
  ASSERT_TRUE(Window().SaveCatalogueFile(Path("sub/minor.cqm")));
  bool offered = false;
  OnModal<QFileDialog>([&](QFileDialog* d) {
    QLineEdit* name = NameField(d);
    // Once the folder is listed: its listing selects the proposed file
    // again, and with it writes the name field anew.
    auto* folder = d->findChild<QFileSystemModel*>();
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(WaitFor(
        [&] { return folder->rowCount(folder->index(Path("sub"))) >= 2; },
        10000));
    WaitFor([] { return false; }, 200);
    // Completion follows keys typed into the active dialog.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    name->setFocus();
    name->clear();
    Type(name, Path("sub/mi"));
    // The dialog offers the two names as they are typed.
    offered = WaitFor(PopupShown, 5000);
    Type(name, QStringLiteral("ne.cqm"));
    PressEnter(name);
  });
  Window().OpenCommand();
  EXPECT_TRUE(offered);
  EXPECT_EQ(Window().Tree().NodeCount(), 6);
  // Nothing comes up later either, once the dialog's folder model is done.
  EXPECT_FALSE(WaitFor(PopupShown, 1500));

  // The next click reaches its button: Save opens its dialog.
  QString title;
  OnModal<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    seen_folder_ = d->directory().absolutePath();
    seen_name_ = NameField(d)->text();
    d->reject();
  });
  QTest::mouseClick(Find<QPushButton>("BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(title, QStringLiteral("Specify name of the catalogue"));
  // It starts in the folder of the file just opened.
  EXPECT_EQ(seen_folder_, QDir(Path("sub")).absolutePath());
  EXPECT_EQ(seen_name_, QStringLiteral("Artist One"));

  // Open starts there too, with that file's name.
  OnModal<QFileDialog>([&](QFileDialog* d) {
    seen_folder_ = d->directory().absolutePath();
    seen_name_ = NameField(d)->text();
    d->reject();
  });
  Window().OpenCommand();
  EXPECT_EQ(seen_folder_, QDir(Path("sub")).absolutePath());
  EXPECT_EQ(seen_name_, QStringLiteral("mine.cqm"));
}

// What a showing of the dialog leaves, as the header of its file list paints
// it: an icon, else a pixmap; one the header has not had before would be a
// new entry in Qt's pixmap cache at every paint.
qint64 HeaderImageKey(QFileDialog* dialog) {
  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (list == nullptr || list->model() == nullptr) return -1;
  const QVariant image =
      list->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole);
  const QIcon icon = qvariant_cast<QIcon>(image);
  return icon.isNull() ? qvariant_cast<QPixmap>(image).cacheKey()
                       : icon.cacheKey();
}

// The dialog is built once and shown again and again: every showing must
// cost what the first one did, however many came before.
TEST_F(CatalogueCommandsTest, ShowingsAgainAndAgainLeaveNothingBehind) {
  struct Showing {
    int focus_reports = -1;  // the program told of one focus move
    qint64 header_key = -1;
    qint64 header_key_again = -2;
  };
  auto show = [&] {
    Showing seen;
    OnModal<QFileDialog>([&](QFileDialog* d) {
      auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowActive(d));
      NameField(d)->setFocus();
      QApplication::processEvents();
      QSignalSpy reports(qApp, &QGuiApplication::focusObjectChanged);
      list->setFocus();
      QApplication::processEvents();
      seen.focus_reports = int(reports.count());
      seen.header_key = HeaderImageKey(d);
      seen.header_key_again = HeaderImageKey(d);
      d->reject();
    });
    Window().OpenCommand();
    return seen;
  };
  const Showing first = show();
  for (int i = 0; i < 20; ++i) show();
  const Showing last = show();
  EXPECT_EQ(first.focus_reports, 1);
  EXPECT_EQ(last.focus_reports, first.focus_reports);
  EXPECT_EQ(first.header_key_again, first.header_key);
  EXPECT_EQ(last.header_key, first.header_key);
}

// A file that cannot be opened as a catalogue, and the message it gives.
struct BadFileCase {
  const char* name;
  std::function<void(const QString& path)> make;
  const char* message_part;
};

class OpenErrorTest : public CatalogueCommandsTest,
                      public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(OpenErrorTest, ShowsTheMessageAndLeavesTheTree) {
  AddSample(Window().Tree());
  Window().Tree().Select(Window().Tree().FirstTopLevel());
  const QStringList before = NodeRows(Window().Tree());
  const QString path = Path("bad.cqm");
  GetParam().make(path);
  AnswerMessage(QMessageBox::Ok);
  EXPECT_FALSE(Window().OpenCatalogueFile(path));
  EXPECT_EQ(messages_, 1);
  EXPECT_TRUE(message_.contains(QLatin1String(GetParam().message_part)))
      << message_.toStdString();
  EXPECT_EQ(NodeRows(Window().Tree()), before);
  EXPECT_EQ(Window().Model().rowCount(), 1);
  EXPECT_EQ(Window().Tree().Selected(), Window().Tree().FirstTopLevel());
}

// A good catalogue file with one byte changed at `at` (from the end when
// negative).
void Damaged(const QString& path, int at) {
  CatalogueTree tree;
  tree.AddNode(nullptr, {QStringLiteral("X"), {}, {}, {}}, "X");
  QString error;
  // Tests run side by side: the temporary file goes beside the target.
  SaveCatalogueOptions options;
  options.temp_directory = QFileInfo(path).absolutePath();
  ASSERT_TRUE(SaveCatalogue(tree, path, &error, options));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const qsizetype i = at >= 0 ? at : bytes.size() + at;
  bytes[i] = char(bytes[i] ^ 0x5A);
  f.seek(0);
  f.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenErrorTest,
    ::testing::Values(
        BadFileCase{"NotAnArchive",
                    [](const QString& p) { WriteFile(p, "hello, world"); },
                    "ZLibError("},
        BadFileCase{"DamagedDigest", [](const QString& p) { Damaged(p, 30); },
                    "ZLibError("},
        BadFileCase{"Missing", [](const QString&) {}, "bad.cqm"},
        BadFileCase{"Folder",
                    [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
                    "bad.cqm"},
        BadFileCase{"Fifo",
                    [](const QString& p) {
                      ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600),
                                0);
                    },
                    "bad.cqm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueCommandsTest, MessagesShowNamesAsTheyAre) {
  AddSample(Window().Tree());
  Qt::TextFormat format = Qt::RichText;
  OnModal<QMessageBox>([&](QMessageBox* box) {
    format = box->textFormat();
    message_ = box->text();
    box->reject();
  });
  EXPECT_FALSE(Window().OpenCatalogueFile(Path("<b>bold</b>.cqm")));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_TRUE(message_.contains(QStringLiteral("<b>bold</b>.cqm")));
}

TEST_F(CatalogueCommandsTest, SaveErrorShowsTheMessage) {
  AddSample(Window().Tree());
  AnswerMessage(QMessageBox::Ok);
  EXPECT_FALSE(Window().SaveCatalogueFile(Path("no/such/folder/x.cqm")));
  EXPECT_EQ(messages_, 1);
  EXPECT_TRUE(message_.contains(QStringLiteral("x.cqm")))
      << message_.toStdString();
  EXPECT_EQ(Window().Tree().NodeCount(), 3);
}

// On a full disk the good file stays and the message gives the reason, not
// "Unknown error".
TEST_F(CatalogueCommandsTest, FullDiskShowsTheReasonAndKeepsTheFile) {
  AddSample(Window().Tree());
  const QString good = Path("good.cqm");
  const QByteArray before = "the good old catalogue";
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(before), before.size());
  file.close();
  AnswerMessage(QMessageBox::Ok);
  {
    FailingFileCalls calls(FailPoint::kShortWrite, ENOSPC);
    EXPECT_FALSE(Window().SaveCatalogueFile(good));
  }
  EXPECT_EQ(messages_, 1);
  EXPECT_EQ(message_, QStringLiteral("Cannot save the catalogue ") + good +
                          QStringLiteral(": No space left on device"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

}  // namespace
}  // namespace albumhound::testing

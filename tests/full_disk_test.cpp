// Saves onto a real, full file system: a small tmpfs mounted for the test.
// Needs root (CI runs as root); skipped elsewhere.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "common/history_list.h"
#include "platform/data_protection.h"
#include "settings/settings_file.h"
#include "support/catalogue_trees.h"
#include "support/cli_run.h"
#include "support/fake_search_window.h"
#include "support/files.h"
#include "support/full_tmpfs.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::AddNamed;
using testing::CliResult;
using testing::ReadFile;
using testing::RunCli;

// The C library's English text for ENOSPC.
const QString kNoSpace = QStringLiteral("No space left on device");

// SaveSettings takes column widths, which do not matter here, so a fixed width stands in for a
// window.
class NoColumns : public ColumnWidths {
 public:
  int Width(int) const override { return 40; }
  void SetWidth(int, int) override {}
};

// Two places are kept apart: `disk_` holds the file being saved and can be filled, while
// `outside_` keeps its room for temporary files, the key and input. A failed save is then down to
// the target's own disk.
class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCodePageForTesting("UTF-8");
    ASSERT_TRUE(outside_.isValid());
    QString why;
    // A skip in SetUp also skips the test body, but TearDown still runs and resets the code page.
    if (!disk_.Mount(&why)) GTEST_SKIP() << why.toStdString();
  }
  void TearDown() override { SetCodePageForTesting({}); }

  QString Path(const char* name) const {
    return disk_.FilePath(QString::fromUtf8(name));
  }
  // Hidden and system entries are listed too, so a temporary file left behind by a failed save
  // shows up. QDir sorts by name ignoring case, which is the order the expected lists use.
  QStringList Entries() const {
    return QDir(disk_.Path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                   QDir::NoDotAndDotDot);
  }
  void Fill() { ASSERT_TRUE(disk_.Fill()); }
  void Free() { ASSERT_TRUE(disk_.Free()); }

  // Call this before Fill(), while the disk still has room.
  QString SaveGoodCatalogue() {
    CatalogueTree tree;
    AddNamed(tree, nullptr, QStringLiteral("Good Old Artist"));
    QString error;
    EXPECT_TRUE(SaveCatalogue(tree, Path("good.cqm"), &error, Options()))
        << error.toStdString();
    return Path("good.cqm");
  }
  SaveCatalogueOptions Options() const {
    SaveCatalogueOptions options;
    options.temp_directory = outside_.path();  // the program's folder
    return options;
  }
  bool SaveSettingsTo(const QString& path, const Settings& settings,
                      QString* error) {
    NoColumns columns;
    testing::FakeHistoryList history;
    // The key path lies outside the small disk, so that the full disk stops the settings file and
    // not the key.
    SodiumDataProtection protection(outside_.path() + QStringLiteral("/key"));
    return SaveSettings(path, settings, columns, history, protection, error);
  }

  QTemporaryDir outside_;
  testing::SmallTmpfs disk_;
};

TEST_F(FullDiskTest, CatalogueSaveKeepsTheGoodFileAndSaysTheDiskIsFull) {
  const QString good = SaveGoodCatalogue();
  const QByteArray before = ReadFile(good);
  Fill();
  CatalogueTree tree;
  // Two hundred other names make a catalogue that differs from the good one, so comparing bytes
  // shows whether the file was replaced.
  for (int i = 0; i < 200; ++i) {
    AddNamed(tree, nullptr, QStringLiteral("Artist %1").arg(i));
  }
  QString error;
  EXPECT_FALSE(SaveCatalogue(tree, good, &error, Options()));
  EXPECT_EQ(error, QStringLiteral("Cannot save the catalogue ") + good + ": " +
                       kNoSpace);
  EXPECT_EQ(ReadFile(good), before);

  // With no earlier file at the path, the failed save must not leave a partial one: only the
  // filler and the good catalogue remain.
  EXPECT_FALSE(SaveCatalogue(tree, Path("new.cqm"), &error, Options()));
  EXPECT_TRUE(error.endsWith(kNoSpace)) << error.toStdString();
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral("filler"),
                                    QStringLiteral("good.cqm")}));

  // With room again the same save goes through.
  Free();
  // The same tree and path succeed once there is room, so the earlier failure came from the disk
  // and left nothing that blocks a retry.
  EXPECT_TRUE(SaveCatalogue(tree, good, &error, Options()))
      << error.toStdString();
  EXPECT_NE(ReadFile(good), before);
}

TEST_F(FullDiskTest, SettingsSaveKeepsTheGoodFileAndSaysTheDiskIsFull) {
  const QString path = Path("Albumhound.ini");
  Settings settings;
  settings.Font = "Good Old Font";
  QString error;
  ASSERT_TRUE(SaveSettingsTo(path, settings, &error)) << error.toStdString();
  const QByteArray before = ReadFile(path);
  Fill();
  settings.Font = "New Font";
  // tmpfs hands out whole pages, so a small change could fit in the unused end of a page the file
  // already has. With 4096-byte pages, 8000 more bytes cannot.
  settings.Bypass = QByteArray(8000, 'b');
  EXPECT_FALSE(SaveSettingsTo(path, settings, &error));
  EXPECT_EQ(error, QStringLiteral("Cannot save the settings ") + path + ": " +
                       kNoSpace);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Albumhound.ini"),
                                    QStringLiteral("filler")}));
}

TEST_F(FullDiskTest, PackExitsWithOneAndKeepsTheGoodFile) {
  const QString good = SaveGoodCatalogue();
  const QByteArray before = ReadFile(good);
  // The input lies outside the full disk, so reading it works and only the output can fail.
  const QString text = QDir(outside_.path()).filePath(QStringLiteral("text"));
  {
    // The block ends the life of `file`, which closes and flushes it before the command reads the
    // text.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("28591\r\n") +
               QByteArray("0\r\nSomeone\r\n\r\n\r\n\r\n").repeated(300));
  }
  Fill();
  const CliResult cli = RunCli({QStringLiteral("pack"), text, good});
  EXPECT_EQ(cli.exit_code, 1);
  EXPECT_TRUE(QString::fromLocal8Bit(cli.err).contains(kNoSpace));
  EXPECT_EQ(ReadFile(good), before);
  // The filler and the old catalogue alone are left, so the command removed any temporary file it
  // made there.
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral("filler"),
                                    QStringLiteral("good.cqm")}));
}

}  // namespace
}  // namespace albumhound

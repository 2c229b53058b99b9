// Start-up and close of the real window over settings files that are
// broken, huge or not files at all.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Big enough to show any work that grows with the line, small enough to
// write in a moment.
constexpr qsizetype kLongLine = qsizetype{16} << 20;

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

struct SettingsFileCase {
  const char* name;
  std::function<void(const QString& path)> make;
  // What start-up gives: the fallbacks of a file without keys (MaxAlbum 0)
  // or the defaults of no file at all (MaxAlbum 20).
  int max_album;
  // The close can write the file; otherwise it says so in a message box
  // and ends all the same.
  bool saves;
  // Needs a user that file modes apply to.
  bool needs_non_root = false;
  // A text key holds a value of kLongLine bytes.
  bool long_value = false;
};

void PrintTo(const SettingsFileCase& c, std::ostream* os) { *os << c.name; }

class WindowSettingsFileTest
    : public WindowTest,
      public ::testing::WithParamInterface<SettingsFileCase> {};

TEST_P(WindowSettingsFileTest, StartsWithTheFallbacksAndClosesCleanly) {
  const SettingsFileCase& c = GetParam();
  if (c.needs_non_root && ::geteuid() == 0) {
    GTEST_SKIP() << "file modes do not stop root from reading";
  }
  c.make(SettingsPath());

  QElapsedTimer clock;
  clock.start();
  Window().show();
  QApplication::processEvents();
  // Not a speed figure: a start-up that takes this long has hung on the
  // file.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(state_.Settings.MaxAlbum, c.max_album);
  EXPECT_EQ(state_.Settings.FontSize, c.max_album == 0 ? 0 : 11);
  EXPECT_TRUE(state_.Settings.Pass.isEmpty());
  // The flags keep their defaults.
  EXPECT_TRUE(state_.Settings.MaxAlbumCheck);
  EXPECT_TRUE(state_.Settings.DefaultConnect);
  EXPECT_FALSE(state_.Settings.Filter);
  // A file without keys empties the history; no file leaves it alone.
  if (c.max_album == 0) {
    EXPECT_EQ(Find<QComboBox>("SearchBox")->count(), 0);
  }

  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);
  QString message;
  OnModal<QMessageBox>([&](QMessageBox* box) {
    message = box->text();
    box->accept();
  });
  clock.restart();
  EXPECT_TRUE(Window().close());
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(shut_down.count(), 1);
  EXPECT_FALSE(Window().isVisible());
  if (c.saves) {
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    const QByteArray written = ReadSettings();
    EXPECT_TRUE(written.startsWith("Filter=0\r\nMaxAlbumCheck=1\r\nMaxAlbum=" +
                                   QByteArray::number(c.max_album) + "\r\n"))
        << written.left(200).toStdString();
    // Text values come back as they were read, however long.
    EXPECT_LT(written.size(), 4096 + (c.long_value ? kLongLine : 0));
  } else {
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("The settings could not be saved.")))
        << message.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowSettingsFileTest,
    ::testing::Values(
        SettingsFileCase{"Empty", [](const QString& p) { WriteBytes(p, {}); },
                         0, true},
        SettingsFileCase{"Binary",
                         [](const QString& p) {
                           // Seeded: the same bytes every run, zero bytes, CRs
                           // and "=" among them.
                           QRandomGenerator random(12);
                           QByteArray bytes(1 << 16, '\0');
                           for (char& b : bytes) b = char(random.bounded(256));
                           WriteBytes(p, bytes);
                         },
                         0, true},
        SettingsFileCase{"HundredMegabytes",
                         [](const QString& p) {
                           QFile file(p);
                           ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                           // Sparse: no time spent writing zeros.
                           ASSERT_TRUE(file.resize(qint64{100} << 20));
                         },
                         0, true},
        SettingsFileCase{
            "OneEndlessLine",
            [](const QString& p) { WriteBytes(p, QByteArray(kLongLine, 'a')); },
            0, true},
        // The same line as the value of keys that reach widgets.
        SettingsFileCase{"EndlessFontName",
                         [](const QString& p) {
                           WriteBytes(p, "Font=" + QByteArray(kLongLine, 'F'));
                         },
                         0, true, false, /*long_value=*/true},
        SettingsFileCase{"EndlessProxy",
                         [](const QString& p) {
                           WriteBytes(p, "Proxi=" + QByteArray(kLongLine, 'p'));
                         },
                         0, true, false, /*long_value=*/true},
        SettingsFileCase{"Directory",
                         [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
                         20, false},
        SettingsFileCase{
            "FifoWithoutWriter",
            [](const QString& p) {
              ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0);
            },
            0, false},
        SettingsFileCase{"Unreadable",
                         [](const QString& p) {
                           WriteBytes(p, "MaxAlbum=35\r\nFontSize=14\r\n");
                           ASSERT_EQ(
                               ::chmod(QFile::encodeName(p).constData(), 0), 0);
                         },
                         0, true, /*needs_non_root=*/true}),
    [](const auto& info) { return std::string(info.param.name); });

// Font heights at the ends of the integer range, as a hand-edited file
// may give them.
class WindowFontSizeTest : public WindowTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowFontSizeTest, StartsDrawsAndCloses) {
  WriteBytes(SettingsPath(), QByteArray("FontSize=") + GetParam() + "\r\n");
  QElapsedTimer clock;
  clock.start();
  Window().show();
  Window().Tree().AddNode(nullptr, {QStringLiteral("Artist"), {}, {}, {}},
                          "Artist");
  // Drawn once with that font.
  Window().grab();
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(QByteArray::number(state_.Settings.FontSize), GetParam());
  // The height is the value's size, also for the lowest int.
  const qint64 height = qAbs(QByteArray(GetParam()).toLongLong());
  EXPECT_EQ(Window().CatalogueView()->font().pixelSize(),
            int(std::min<qint64>(height, INT_MAX)));
  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);
  EXPECT_TRUE(Window().close());
  EXPECT_EQ(shut_down.count(), 1);
  EXPECT_TRUE(ReadSettings().contains(QByteArray("\r\nFontSize=") + GetParam() +
                                      "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Heights, WindowFontSizeTest,
                         ::testing::Values("2147483647", "-2147483648",
                                           "100000", "-100000"));

// A history entry as long as the file allows, and a count far beyond the
// entries there are.
using WindowHistoryFileTest = WindowTest;

TEST_F(WindowHistoryFileTest, AnEndlessEntryStartsAndIsSavedBack) {
  QByteArray text = "ComboCount=2000000000\r\nitem0=";
  text += QByteArray(kLongLine, 'h');
  WriteBytes(SettingsPath(), text);
  QElapsedTimer clock;
  clock.start();
  Window().show();
  QApplication::processEvents();
  EXPECT_LT(clock.elapsed(), 10000);
  QComboBox* box = Find<QComboBox>("SearchBox");
  ASSERT_GE(box->count(), 1);
  EXPECT_EQ(box->itemText(0).size(), kLongLine);
  QSignalSpy shut_down(&Window(), &MainWindow::ShutDown);
  clock.restart();
  EXPECT_TRUE(Window().close());
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(shut_down.count(), 1);
  const QByteArray written = ReadSettings();
  EXPECT_TRUE(
      written.contains("\r\nitem0=" + QByteArray(kLongLine, 'h') + "\r\n"));
  EXPECT_LE(written.count("\r\nitem"), 10);
}

}  // namespace
}  // namespace albumhound::testing

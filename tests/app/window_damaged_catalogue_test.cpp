// Damaged catalogue files opened through the window's open command.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtEndian>
#include <functional>
#include <string>

#include "app/view/catalogue_model.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/zlib_stream.h"
#include "support/catalogue_trees.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

constexpr qint64 kOneGigabyte = qint64{1} << 30;

// What the archive reader says about damage, whichever check finds it.
bool IsArchiveError(const QString& message) {
  return message.startsWith(QStringLiteral("ZLibError(")) ||
         message.startsWith(QStringLiteral("Stream read error")) ||
         message.startsWith(QStringLiteral("Archive entry "));
}

class DamagedCatalogueTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Window().show();
    // A small catalogue file: one artist with an album and a track.
    CatalogueTree file_tree;
    CatalogueNode* artist = file_tree.AddNode(
        nullptr, {QStringLiteral("Artist One"), {}, {}, {}}, "Artist One");
    CatalogueNode* album = file_tree.AddNode(
        artist,
        {QStringLiteral("First Album"), QStringLiteral("1976"),
         QStringLiteral("33:00"), QStringLiteral("rock")},
        "First Album");
    file_tree.AddNode(album, {QStringLiteral("Opening"), {}, {}, {}},
                      "Opening");
    QString error;
    // The shards run side by side: each keeps its temporary file to itself.
    SaveCatalogueOptions options;
    options.temp_directory = QFileInfo(Path("good.cqm")).absolutePath();
    ASSERT_TRUE(SaveCatalogue(file_tree, Path("good.cqm"), &error, options))
        << error.toStdString();
    QFile file(Path("good.cqm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    good_ = file.readAll();
    ASSERT_GT(good_.size(), 40);
    file_nodes_ = NodeRows(file_tree);

    // The window's catalogue before any open: something else.
    CatalogueTree& tree = Window().Tree();
    CatalogueNode* other =
        tree.AddNode(nullptr, {QStringLiteral("Before"), {}, {}, {}}, "Before");
    tree.AddNode(other, {QStringLiteral("Kept"), QStringLiteral("1"), {}, {}},
                 "Kept");
    tree.Select(other);
    before_ = NodeRows(tree);
  }

  // Writes `bytes` as the file, opens it with the open command (the
  // catalogue dialog and, on failure, the message box answered as a user
  // would) and returns the message shown, empty when none was.
  QString OpenThroughCommand(const QByteArray& bytes) {
    const QString path = Path("damaged.cqm");
    {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      EXPECT_EQ(file.write(bytes), bytes.size());
    }
    bool chosen = false;
    OnModal<QFileDialog>([&](QFileDialog* d) {
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(path);
      chosen = true;
      QMetaObject::invokeMethod(d, "accept");
    });
    QString message;
    OnModal<QMessageBox>([&](QMessageBox* box) {
      message = box->text();
      box->accept();
    });
    Find<QPushButton>("BitBtn2")->click();
    EXPECT_TRUE(chosen);
    // A box not taken by this open must not wait for the next one.
    scope_ = std::make_unique<QObject>();
    return message;
  }

  // One damaged file: either the archive error and the tree exactly as it
  // was, or (damage the checks cannot see, such as a header word nothing
  // reads) the file's nodes added. Returns whether it was refused.
  bool ExpectRefusedOrAdded(const QByteArray& bytes, const std::string& what) {
    const QString message = OpenThroughCommand(bytes);
    const QStringList now = NodeRows(Window().Tree());
    if (message.isEmpty()) {
      EXPECT_EQ(now, before_ + file_nodes_) << what;
      // Back to the start for the next case.
      Window().NewCommand();
      CatalogueTree& tree = Window().Tree();
      CatalogueNode* other = tree.AddNode(
          nullptr, {QStringLiteral("Before"), {}, {}, {}}, "Before");
      tree.AddNode(other, {QStringLiteral("Kept"), QStringLiteral("1"), {}, {}},
                   "Kept");
      tree.Select(other);
      return false;
    }
    EXPECT_TRUE(IsArchiveError(message))
        << what << ": " << message.toStdString();
    EXPECT_EQ(now, before_) << what;
    EXPECT_EQ(Window().Model().rowCount(), 1) << what;
    EXPECT_EQ(Window().Tree().Selected(), Window().Tree().FirstTopLevel())
        << what;
    return true;
  }

  QByteArray good_;
  QStringList file_nodes_;
  QStringList before_;
};

// Byte flips and truncations of the small file, in shards so that they run
// side by side.
struct DamageShard {
  bool truncate;  // else: flip
  int shard;
};
constexpr int kShards = 4;

class EveryDamageTest : public DamagedCatalogueTest,
                        public ::testing::WithParamInterface<DamageShard> {};

TEST_P(EveryDamageTest, IsRefusedWithTheArchiveErrorOrReadWhole) {
  const DamageShard p = GetParam();
  int refused = 0;
  int cases = 0;
  for (qsizetype i = p.shard; i < good_.size(); i += kShards) {
    QByteArray bytes = good_;
    if (p.truncate) {
      bytes.truncate(i);
    } else {
      bytes[i] = char(~bytes[i]);
    }
    refused += ExpectRefusedOrAdded(
        bytes, (p.truncate ? "cut at " : "flipped byte ") + std::to_string(i));
    ++cases;
  }
  ASSERT_GT(cases, 0);
  // Only the few bytes that no check reads may go unnoticed: the header
  // words, the zlib check values at the end of each stream.
  EXPECT_GE(refused, cases * 3 / 4) << refused << " of " << cases;
}

INSTANTIATE_TEST_SUITE_P(
    Shards, EveryDamageTest,
    ::testing::Values(DamageShard{false, 0}, DamageShard{false, 1},
                      DamageShard{false, 2}, DamageShard{false, 3},
                      DamageShard{true, 0}, DamageShard{true, 1},
                      DamageShard{true, 2}, DamageShard{true, 3}),
    [](const auto& info) {
      return std::string(info.param.truncate ? "Cut" : "Flip") +
             std::to_string(info.param.shard);
    });

// The layout the writer gives the file: the 40-byte header (signature,
// three words, the table's packed size and digest), the packed table, the
// packed entry.
struct Layout {
  qint64 toc_size;
  QByteArray toc;  // unpacked
};

Layout ReadLayout(const QByteArray& file) {
  Layout l;
  l.toc_size = qFromLittleEndian<qint64>(file.constData() + 16);
  l.toc = Inflate(QByteArrayView(file).sliced(40, l.toc_size));
  return l;
}

// The file with a new table of contents, packed and digested as the writer
// would, so that only the numbers in it are wrong.
QByteArray WithTable(const QByteArray& file, const QByteArray& toc) {
  const Layout old = ReadLayout(file);
  const QByteArray packed = Deflate(toc);
  QByteArray out = file.left(16);
  QByteArray size(8, '\0');
  qToLittleEndian<qint64>(packed.size(), size.data());
  out += size;
  out += QCryptographicHash::hash(toc, QCryptographicHash::Md5);
  out += packed;
  out += file.mid(40 + old.toc_size);
  return out;
}

TEST_F(DamagedCatalogueTest, AGigabyteClaimedForTheTableIsRefused) {
  QByteArray claim = good_;
  qToLittleEndian<qint64>(kOneGigabyte, claim.data() + 16);
  const QString message = OpenThroughCommand(claim);
  EXPECT_TRUE(message.startsWith(QLatin1String("ZLibError(")))
      << message.toStdString();
  EXPECT_EQ(NodeRows(Window().Tree()), before_);
}

// The table's entry: name, 0, path, 0, then the data's offset, its packed
// size and its digest.
TEST_F(DamagedCatalogueTest, AGigabyteClaimedForTheEntryIsSafe) {
  const Layout layout = ReadLayout(good_);
  const qsizetype numbers = layout.toc.size() - 32;
  ASSERT_GT(numbers, 0);
  auto with = [&](qsizetype at, qint64 value) {
    QByteArray toc = layout.toc;
    qToLittleEndian<qint64>(value, toc.data() + at);
    return WithTable(good_, toc);
  };
  // Data a gigabyte beyond the file, or a size below zero: nothing to read.
  for (const QByteArray& bytes :
       {with(numbers, kOneGigabyte), with(numbers + 8, -kOneGigabyte)}) {
    const QString message = OpenThroughCommand(bytes);
    EXPECT_TRUE(message.startsWith(QLatin1String("ZLibError(3) Saved=")))
        << message.toStdString();
    EXPECT_EQ(NodeRows(Window().Tree()), before_);
  }
  // The entry is the file's last part: a size beyond the file is cut to it,
  // and the stream in it is whole.
  EXPECT_TRUE(OpenThroughCommand(with(numbers + 8, kOneGigabyte)).isEmpty());
  EXPECT_EQ(NodeRows(Window().Tree()), before_ + file_nodes_);
}

}  // namespace
}  // namespace albumhound::testing

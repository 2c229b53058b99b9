// Opening a catalogue while its text is still being inflated: the records
// come out as from the whole text, wherever the pieces end, and a failure
// found only at the end leaves the tree as it was.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/zlib_archive.h"
#include "catalogue/zlib_stream.h"
#include "common/code_page.h"
#include "support/case_name.h"
#include "support/catalogue_trees.h"
#include "support/files.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::AddNamed;
using testing::AddSample;
using testing::NodeRows;
using testing::WriteFile;

constexpr qsizetype kBlock = qsizetype{64} << 10;

QByteArray Record(const QByteArray& level, const QByteArray& name,
                  const QByteArray& cell = {}) {
  return level + "\r\n" + name + "\r\n" + cell + "\r\n\r\n" + cell + "\r\n";
}

// Artists, albums and tracks in turn, `bytes` or a little more.
QByteArray Records(qsizetype bytes) {
  QByteArray text;
  for (int i = 0; text.size() < bytes; ++i) {
    const QByteArray n = QByteArray::number(i);
    text += Record(QByteArray::number(i % 7 == 0   ? 0
                                      : i % 7 == 1 ? 1
                                                   : 2),
                   "Name " + n, n);
  }
  return text;
}

// `body` after a code page line long enough that body[at] is byte
// `boundary` of the text.
QByteArray Placed(const QByteArray& body, qsizetype at, qsizetype boundary) {
  return QByteArray(boundary - at - 2, '9') + "\r\n" + body;
}

// The offset in `records` of the `n`-th occurrence of `what`.
qsizetype Nth(const QByteArray& records, const QByteArray& what, int n) {
  qsizetype at = -1;
  for (int i = 0; i < n; ++i) at = records.indexOf(what, at + 1);
  return at;
}

struct TextCase {
  const char* name;
  QByteArray (*make)();
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTexts[] = {
    {"RecordEndsAtBoundary",
     [] {
       const QByteArray body = Records(3 * kBlock);
       return Placed(body, Nth(body, "\r\n2\r\n", 40) + 2, kBlock);
     }},
    {"CrLfSplitAtBoundary",
     [] {
       const QByteArray body = Records(3 * kBlock);
       return Placed(body, Nth(body, "\r\n", 100) + 1, kBlock);
     }},
    {"LineSplitAtSecondBoundary",
     [] {
       const QByteArray body = Records(3 * kBlock);
       return Placed(body, Nth(body, "Name", 30) + 2, 2 * kBlock);
     }},
    {"ZeroInALaterBlock",
     [] {
       QByteArray text = "1\r\n" + Records(4 * kBlock);
       text[Nth(text, "Name", 5000) + 2] = '\0';
       return text;
     }},
    {"ZeroAtBoundaryAfterCr",
     [] {
       QByteArray body = Records(3 * kBlock);
       const qsizetype at = Nth(body, "\r\n", 200) + 1;
       body[at] = '\0';
       return Placed(body, at, kBlock);
     }},
    {"LineLongerThanBlocks",
     [] {
       return "1\r\n" + Records(1000) +
              Record("0", QByteArray(3 * kBlock + 17, 'n')) + Records(1000);
     }},
    {"NoCrInSeveralBlocks", [] { return QByteArray(2 * kBlock + 5, 'a'); }},
    {"PartialLastRecordAcrossBoundary",
     [] {
       const QByteArray body = Records(kBlock) + "0\r\nHalf\r\n";
       return Placed(body, body.size() - 5, 2 * kBlock);
     }},
    {"EndsAtBoundaryWithoutCrLf",
     [] {
       QByteArray body = Records(kBlock);
       body.chop(2);
       return Placed(body, body.size(), 2 * kBlock);
     }},
};

// The nodes the whole text gives, after one that was there.
QStringList Reference(const QByteArray& text) {
  CatalogueTree tree;
  AddNamed(tree, nullptr, QStringLiteral("Kept"));
  AddCatalogueText(tree, text);
  return NodeRows(tree);
}

// Hands the text on in pieces of a fixed size, as an inflater would, into
// room that holds CRs where the text is not there yet: a parser that looks
// beyond the final bytes ends lines early.
class PiecewiseText : public GrowingText {
 public:
  PiecewiseText(const QByteArray& text, qsizetype piece)
      : text_(text), room_(text.size() + 1, '\r'), piece_(piece) {}
  const char* data() const { return room_.constData(); }
  qsizetype WaitBeyond(qsizetype have) override {
    EXPECT_EQ(have, ready_) << "asked for more before taking what was there";
    const qsizetype next = std::min(text_.size(), ready_ + piece_);
    std::copy(text_.begin() + ready_, text_.begin() + next,
              room_.begin() + ready_);
    ready_ = next;
    return ready_;
  }

 private:
  QByteArray text_;
  QByteArray room_;
  qsizetype piece_;
  qsizetype ready_ = 0;
};

class GrowingTextTest : public ::testing::TestWithParam<TextCase> {
 protected:
  void SetUp() override { SetCodePageForTesting("UTF-8"); }
  void TearDown() override { SetCodePageForTesting({}); }
};

// Pieces that end everywhere relative to the lines, including one byte.
TEST_P(GrowingTextTest, GivesTheNodesOfTheWholeText) {
  const QByteArray text = GetParam().make();
  const QStringList expected = Reference(text);
  for (const qsizetype piece : {qsizetype{1}, qsizetype{2}, qsizetype{3},
                                qsizetype{4093}, kBlock, kBlock + 1}) {
    CatalogueTree tree;
    AddNamed(tree, nullptr, QStringLiteral("Kept"));
    PiecewiseText growing(text, piece);
    AddGrowingCatalogueText(tree, growing.data(), growing);
    ASSERT_EQ(NodeRows(tree), expected) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GrowingTextTest, ::testing::ValuesIn(kTexts),
                         testing::CaseName());

// A small text cut at every byte: every line end falls on a piece end.
TEST(GrowingTextSmallTest, EveryPieceSizeGivesTheSameNodes) {
  SetCodePageForTesting("UTF-8");
  const QByteArray text =
      "28591\r\n" + Record("0", "A") + Record("1", "B", "1999") + "\r" +
      Record("2", "C\nD", "3") + Record("2", "E") + QByteArray("2\r\nF\0x", 7);
  const QStringList expected = Reference(text);
  ASSERT_GE(expected.size(), 4);  // the text makes nodes
  for (qsizetype piece = 1; piece <= text.size(); ++piece) {
    CatalogueTree tree;
    AddNamed(tree, nullptr, QStringLiteral("Kept"));
    PiecewiseText growing(text, piece);
    AddGrowingCatalogueText(tree, growing.data(), growing);
    EXPECT_EQ(NodeRows(tree), expected) << "pieces of " << piece;
  }
  SetCodePageForTesting({});
}

class CatalogueOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCodePageForTesting("UTF-8");
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { SetCodePageForTesting({}); }

  QString Pack(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("open.cqm"));
    QString error;
    EXPECT_TRUE(SaveCatalogueText(text, path, &error, dir_.path()))
        << error.toStdString();
    return path;
  }

  QTemporaryDir dir_;
};

class OpenedTextTest : public CatalogueOpenTest,
                       public ::testing::WithParamInterface<TextCase> {};

// Through the file, inflated on the other thread.
TEST_P(OpenedTextTest, GivesTheNodesOfTheWholeText) {
  const QByteArray text = GetParam().make();
  CatalogueTree tree;
  AddNamed(tree, nullptr, QStringLiteral("Kept"));
  QString error;
  ASSERT_TRUE(LoadCatalogue(tree, Pack(text), &error)) << error.toStdString();
  EXPECT_EQ(NodeRows(tree), Reference(text));
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenedTextTest, ::testing::ValuesIn(kTexts),
                         testing::CaseName());

// An archive of `text` whose table records `digest` for it.
QByteArray ArchiveWithDigest(const QByteArray& text, const Md5Digest& digest) {
  const QByteArray packed = Deflate(text);
  QByteArray toc("temp\0/\0", 7);
  const qint64 numbers[] = {0, packed.size()};
  toc += QByteArray(reinterpret_cast<const char*>(numbers), 16);
  toc += QByteArray(reinterpret_cast<const char*>(digest.data()), 16);
  const QByteArray packed_toc = Deflate(toc);
  QByteArray archive("ZAR\0\1\0\0\0\0\0\0\0\0\0\0\0", 16);
  const qint64 toc_size = packed_toc.size();
  archive += QByteArray(reinterpret_cast<const char*>(&toc_size), 8);
  archive += QByteArray(reinterpret_cast<const char*>(Md5Of(toc).data()), 16);
  return archive + packed_toc + packed;
}

// The digest is known only once the whole text is in and parsed.
TEST_F(CatalogueOpenTest, WrongDigestAfterAWholeParseLeavesTheTreeAsItWas) {
  const QByteArray text = "28591\r\n" + Records(5 * kBlock);
  Md5Digest wrong = Md5Of(text);
  wrong[15] ^= 1;
  const QString path = dir_.filePath(QStringLiteral("wrong.cqm"));
  WriteFile(path, ArchiveWithDigest(text, wrong));
  CatalogueTree tree;
  AddSample(tree);
  const QStringList before = NodeRows(tree);
  QString error;
  EXPECT_FALSE(LoadCatalogue(tree, path, &error));
  EXPECT_EQ(error, QStringLiteral("ZLibError(3) Saved=") + DigestToHex(wrong) +
                       QStringLiteral(" Found=") + DigestToHex(Md5Of(text)));
  EXPECT_EQ(NodeRows(tree), before);
  // With the right digest the same text opens: only the digest was wrong.
  WriteFile(path, ArchiveWithDigest(text, Md5Of(text)));
  ASSERT_TRUE(LoadCatalogue(tree, path, &error)) << error.toStdString();
  CatalogueTree expected;
  AddSample(expected);
  AddCatalogueText(expected, text);
  EXPECT_EQ(NodeRows(tree), NodeRows(expected));
}

}  // namespace
}  // namespace albumhound

#include "catalogue/md5_worker.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <memory>
#include <ostream>
#include <vector>

#include "catalogue/zlib_stream.h"
#include "support/case_name.h"

namespace albumhound {
namespace {

QByteArray Md5(QByteArrayView data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray Content(qsizetype size, bool random) {
  if (!random) {
    const QByteArray record("2\r\nTrack title 4711\r\n3\r\n3:45\r\n\r\n");
    return record.repeated(size / record.size() + 1).left(size);
  }
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(static_cast<quint32>(size));
  for (char& byte : bytes) byte = static_cast<char>(generator.bounded(256));
  return bytes;
}

// Cuts `text` into pieces of the given sizes (cycled), the rest to Finish.
QByteArray WorkerDigest(const QByteArray& text,
                        const std::vector<qsizetype>& pieces) {
  Md5Worker worker;
  qsizetype position = 0;
  for (size_t i = 0; !pieces.empty(); ++i) {
    const qsizetype size = pieces[i % pieces.size()];
    if (position + size >= text.size()) break;
    worker.Add(QByteArrayView(text).sliced(position, size));
    position += size;
  }
  return worker.Finish(QByteArrayView(text).sliced(position));
}

TEST(Md5WorkerTest, DigestIsThatOfAllPiecesInOrder) {
  const QByteArray text = Content(300000, true);
  const QByteArray expected = Md5(text);
  EXPECT_EQ(WorkerDigest(text, {}), expected);  // whole in Finish, no thread
  EXPECT_EQ(WorkerDigest(text, {1}), expected);
  EXPECT_EQ(WorkerDigest(text, {65536}), expected);
  EXPECT_EQ(WorkerDigest(text, {7, 65536, 0, 1000}), expected);
  EXPECT_EQ(Md5Worker().Finish(), Md5(QByteArray()));
}

// The destructor ends the thread without hashing what is queued, so the
// pieces may go right after it (an inflate that throws half way).
TEST(Md5WorkerTest, DroppedWithWorkQueuedEndsAtOnce) {
  for (int round = 0; round < 20; ++round) {
    auto text = std::make_unique<QByteArray>(Content(1 << 20, false));
    {
      Md5Worker worker;
      for (qsizetype at = 0; at < text->size(); at += 4096) {
        worker.Add(QByteArrayView(*text).sliced(at, 4096));
      }
    }
    text->fill('x');  // the thread is gone: this races with nothing
    EXPECT_EQ(WorkerDigest(*text, {4096}), Md5(*text));
  }
}

struct InflateCase {
  const char* name;
  qsizetype size;
  bool random;
  qsizetype max_output;  // 0: the default cap
  bool truncate;         // only the first half of the stream is given
};

void PrintTo(const InflateCase& c, std::ostream* os) { *os << c.name; }

class InflateWithMd5Test : public ::testing::TestWithParam<InflateCase> {};

// Around the 64 KB blocks that the digest is computed in, with the cap and
// with a stream that breaks off: always the plain inflate's output, and the
// digest of exactly that output.
TEST_P(InflateWithMd5Test, GivesTheOutputAndItsDigest) {
  const InflateCase& c = GetParam();
  const QByteArray content = Content(c.size, c.random);
  QByteArray packed = Deflate(content);
  if (c.truncate) packed.truncate(packed.size() / 2);
  const qsizetype cap = c.max_output > 0 ? c.max_output : kMaxInflatedSize;
  const QByteArray expected = Inflate(packed, cap);
  if (!c.truncate) {
    EXPECT_EQ(expected, content.left(cap));
  }

  QBuffer device(&packed);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  QByteArray md5;
  const QByteArray output = InflateWithMd5(&device, packed.size(), &md5, cap);
  EXPECT_EQ(output, expected);
  EXPECT_EQ(md5, Md5(expected));
}

constexpr qsizetype kBlock = 64 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Cases, InflateWithMd5Test,
    ::testing::Values(
        InflateCase{"Empty", 0, false, 0, false},
        InflateCase{"One", 1, false, 0, false},
        InflateCase{"BlockLessOne", kBlock - 1, true, 0, false},
        InflateCase{"Block", kBlock, true, 0, false},
        InflateCase{"BlockPlusOne", kBlock + 1, true, 0, false},
        InflateCase{"ThreeBlocksAndABit", 3 * kBlock + 7, false, 0, false},
        InflateCase{"Large", 3 << 20, false, 0, false},
        InflateCase{"CappedInsideABlock", 500000, false, 200001, false},
        InflateCase{"CappedAtABlock", 500000, true, 2 * kBlock, false},
        InflateCase{"BrokenOff", 700000, true, 0, true}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

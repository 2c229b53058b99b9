/*
 * Checks the byte format in which file paths are handed over, and the test a path must pass first.
 * Word and Message build messages by hand from magic, version, count and length-prefixed paths,
 * and Decode runs DecodeHandOver on them. It has three verdicts: complete, incomplete (a good
 * beginning, wait for more) and invalid (no further bytes can help). Except on a complete message,
 * the list of paths must come back empty, which is why several tests fill it with a stale entry
 * first.
 */
#include "platform/hand_over_message.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <string>

#include "support/qt_printers.h"

namespace albumhound {
namespace {

// Four bytes with the most significant first, so Word(3) gives 00 00 00 03.
QByteArray Word(quint32 value) {
  QByteArray word(4, '\0');
  qToBigEndian(value, word.data());
  return word;
}

// A message written by hand, so that the reader is not only checked
// against its own writer.
QByteArray Message(const QList<QByteArray>& paths, char version = 1) {
  // Message({"/a"}) takes 15 bytes: four of magic, one of version, four of count, four of length
  // and the two of the path.
  QByteArray out = QByteArray("AHND") + version + Word(paths.size());
  for (const QByteArray& path : paths) out += Word(path.size()) + path;
  return out;
}

HandOverRead Decode(const QByteArray& bytes, QStringList* paths = nullptr) {
  // Takes the paths for callers that look only at the verdict.
  QStringList ignored;
  return DecodeHandOver(bytes, paths != nullptr ? paths : &ignored);
}

TEST(HandOverMessageTest, PathsComeBackInTheirOrder) {
  const QStringList paths{"/home/ann/Pink Floyd.cqm",
                          QString::fromUtf8("/home/ann/Кино.cqm"), "/a"};
  const QByteArray message = EncodeHandOver(paths);
  // Lengths count UTF-8 bytes, not characters: the path with the Cyrillic name has 18 characters
  // but is announced as 22 bytes.
  EXPECT_EQ(message, Message({"/home/ann/Pink Floyd.cqm",
                              QByteArray("/home/ann/Кино.cqm"), "/a"}));
  QStringList read;
  EXPECT_EQ(Decode(message, &read), HandOverRead::kComplete);
  EXPECT_EQ(read, paths);
}

TEST(HandOverMessageTest, NoPathsOnlyRaises) {
  QStringList read{"left over"};
  EXPECT_EQ(Decode(EncodeHandOver({}), &read), HandOverRead::kComplete);
  EXPECT_TRUE(read.isEmpty());
}

TEST(HandOverMessageTest, EveryCutOfAMessageWaitsForMore) {
  const QByteArray message = EncodeHandOver({"/one.cqm", "/two.cqm"});
  // The message has 33 bytes, 9 of header and 12 for each path. The cut at 21 leaves the first
  // path whole, and even then nothing may be reported until the second has arrived.
  for (qsizetype size = 0; size < message.size(); ++size) {
    QStringList read{"stale"};
    EXPECT_EQ(Decode(message.left(size), &read), HandOverRead::kIncomplete)
        << size;
    EXPECT_TRUE(read.isEmpty()) << size;
  }
}

TEST(HandOverMessageTest, TheLimitsHold) {
  QList<QByteArray> most(kMaxHandOverPaths, "/x.cqm");
  EXPECT_EQ(Decode(Message(most)), HandOverRead::kComplete);
  // The limit itself is still allowed; one path more is not.
  most.append("/x.cqm");
  EXPECT_EQ(Decode(Message(most)), HandOverRead::kInvalid);
  // A count beyond the limit is refused before its paths arrive.
  EXPECT_EQ(Decode(QByteArray("AHND\1") + Word(0xffffffffu)),
            HandOverRead::kInvalid);

  // The slash and the letters come to exactly the limit in bytes. The path is absolute and plain,
  // so one more letter can be refused for its length alone.
  const QByteArray longest = '/' + QByteArray(kMaxHandOverPathBytes - 1, 'a');
  EXPECT_EQ(Decode(Message({longest})), HandOverRead::kComplete);
  EXPECT_EQ(Decode(Message({longest + 'a'})), HandOverRead::kInvalid);
  // A length beyond the limit is refused before its bytes arrive.
  EXPECT_EQ(Decode(QByteArray("AHND\1") + Word(1) + Word(1u << 31)),
            HandOverRead::kInvalid);
  // The largest message that the count and length limits allow must fit, or the limit on the whole
  // would turn away a valid message.
  EXPECT_LE(Message(QList<QByteArray>(kMaxHandOverPaths, longest)).size(),
            kMaxHandOverBytes);
}

struct BadMessage {
  const char* name;
  QByteArray bytes;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes.
void PrintTo(const BadMessage& row, std::ostream* out) { *out << row.name; }

class BadHandOverTest : public ::testing::TestWithParam<BadMessage> {};

// RelativePath has a good path ahead of the bad one, and the list must still be empty: one bad
// path spoils the message.
TEST_P(BadHandOverTest, IsRefusedWhole) {
  QStringList read{"stale"};
  EXPECT_EQ(Decode(GetParam().bytes, &read), HandOverRead::kInvalid);
  EXPECT_TRUE(read.isEmpty());
}

// A single wrong byte is refused at once, as the magic is compared as far as it has come.
// NulInside gives its length, 9, because a plain literal would end at the zero byte. C1Control is
// valid UTF-8 for U+009B, so decoding alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Messages, BadHandOverTest,
    ::testing::Values(
        BadMessage{"OldRaiseLine", "raise\n"},
        BadMessage{"WrongMagic", "AHNX\1" + Word(0)},
        BadMessage{"WrongVersion", Message({"/a.cqm"}, 2)},
        BadMessage{"WrongFirstByteAlone", "x"},
        BadMessage{"EmptyPath", Message({""})},
        BadMessage{"RelativePath", Message({"/a.cqm", "music/a.cqm"})},
        BadMessage{"Url", Message({"file:///home/ann/a.cqm"})},
        BadMessage{"NulInside", Message({QByteArray("/a\0/b.cqm", 9)})},
        BadMessage{"NewlineInside", Message({"/a\n.cqm"})},
        BadMessage{"EscapeInside", Message({"/a\x1b[2J.cqm"})},
        BadMessage{"DeleteCharacter", Message({"/a\x7f.cqm"})},
        BadMessage{"C1Control", Message({"/a\xc2\x9b.cqm"})},
        BadMessage{"NotUtf8", Message({"/a\xff.cqm"})},
        BadMessage{"CutUtf8", Message({"/a\xd0"})},
        BadMessage{"ByteOrderMark", Message({"\xef\xbb\xbf/a.cqm"})},
        BadMessage{"BytesAfterTheEnd", Message({"/a.cqm"}) + 'x'},
        BadMessage{"LengthPastTheCount", Message({"/a.cqm"}) + Word(3)}),
    [](const auto& info) { return std::string(info.param.name); });

class HandOverPathTest : public ::testing::Test {
 protected:
  // Each test gets its own directory with an empty a.cqm in it; opening for writing creates the
  // file.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile file(Path("a.cqm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString Path(const char* name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(HandOverPathTest, OnlyAnExistingFileByItsFullNameGoes) {
  EXPECT_EQ(HandOverPathProblem(Path("a.cqm")), QString());
  ASSERT_TRUE(QFile::link(Path("a.cqm"), Path("link.cqm")));
  EXPECT_EQ(HandOverPathProblem(Path("link.cqm")), QString());

  EXPECT_EQ(HandOverPathProblem("a.cqm"),
            QStringLiteral("a.cqm is not an absolute file name"));
  EXPECT_EQ(HandOverPathProblem(Path("gone.cqm")),
            Path("gone.cqm") + QStringLiteral(" does not exist"));
  EXPECT_EQ(HandOverPathProblem(dir_.path()),
            dir_.path() + QStringLiteral(" is not a file"));
  // The link itself exists but its target does not. Only the refusal is checked here, not its
  // wording.
  ASSERT_TRUE(QFile::link(Path("gone.cqm"), Path("dangling.cqm")));
  EXPECT_FALSE(HandOverPathProblem(Path("dangling.cqm")).isEmpty());
  // Told without the control character itself, which could upset a
  // terminal.
  const QString odd = Path("a\x1b.cqm");
  const QString problem = HandOverPathProblem(odd);
  EXPECT_TRUE(problem.contains(QStringLiteral("control character")))
      << problem.toStdString();
  EXPECT_FALSE(problem.contains(u'\x1b'));
  // With the slash this is one byte over the limit. Such a file does not exist either, so the test
  // asks only for some problem.
  EXPECT_FALSE(HandOverPathProblem('/' + QString(kMaxHandOverPathBytes, u'a'))
                   .isEmpty());
}

}  // namespace
}  // namespace albumhound

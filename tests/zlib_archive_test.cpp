#include "catalogue/zlib_archive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/zlib_stream.h"
#include "support/case_name.h"

namespace albumhound {
namespace {

const QString kScript = QStringLiteral(ALBUMHOUND_TEST_DATA "/make_archive.py");

QByteArray Md5(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray RandomBytes(int size, quint32 seed) {
  QRandomGenerator random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& c : bytes) c = static_cast<char>(random.bounded(256));
  return bytes;
}

QByteArray Int64(qint64 value) {
  char bytes[8];
  qToLittleEndian(value, bytes);
  return QByteArray(bytes, 8);
}

// A table entry as it lies in the decompressed table.
QByteArray TocEntry(const QByteArray& name, const QByteArray& path,
                    qint64 offset, qint64 size, const QByteArray& digest) {
  return name + '\0' + path + '\0' + Int64(offset) + Int64(size) + digest;
}

// An archive assembled by hand around a given table and data area, with a
// correct table digest.
QByteArray RawArchive(const QByteArray& toc, const QByteArray& area,
                      std::optional<qint64> toc_packed_size = {}) {
  const QByteArray packed = Deflate(toc);
  QByteArray header("ZAR\0\1\0\0\0\0\0\0\0\0\0\0\0", 16);
  header += Int64(toc_packed_size.value_or(packed.size()));
  header += Md5(toc);
  return header + packed + area;
}

// What reading an archive and extracting all its entries came to.
struct Outcome {
  bool failed = false;
  int number = 0;  // 0 for an ArchiveError without a number
  std::string message;
  std::vector<QByteArray> contents;
};

Outcome ReadAll(const QByteArray& archive) {
  QByteArray copy = archive;
  QBuffer source(&copy);
  source.open(QIODevice::ReadWrite);  // writable: seeking must not grow it
  Outcome outcome;
  try {
    TZLibReadArchive reader(&source);
    for (int i = 0; i < reader.EntryCount(); ++i) {
      outcome.contents.push_back(reader.ExtractEntryData(i));
    }
  } catch (const ZLibError& e) {
    outcome = {true, e.number(), e.what(), {}};
  } catch (const ArchiveError& e) {
    outcome = {true, 0, e.what(), {}};
  }
  EXPECT_EQ(copy, archive) << "the reader changed its source";
  return outcome;
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Put(const QString& name, const QByteArray& content) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
  }

  // Archive of the given files, each stored under its own name with "/".
  QByteArray Write(const std::vector<std::pair<QString, QByteArray>>& files) {
    TZlibWriteArchive writer;
    for (const auto& [name, content] : files) {
      writer.Files().AddFile(Put(name, content));
    }
    EXPECT_TRUE(writer.WriteArchive()) << writer.ErrorString().toStdString();
    return static_cast<QBuffer*>(writer.Target())->data();
  }

  QByteArray SmallArchive() {
    return Write({{QStringLiteral("temp"), QByteArrayLiteral("abc")},
                  {QStringLiteral("second"), QByteArray(300, 'x') + "yz"}});
  }

  // Runs the independent Python codec; returns its standard output.
  QByteArray Python(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{kScript} + args);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().data();
    return process.readAllStandardOutput();
  }

  QTemporaryDir dir_;
};

TEST_F(ArchiveTest, TempFileWithAbcHasTheDocumentedLayout) {
  const QByteArray archive = Write({{QStringLiteral("temp"), "abc"}});
  ASSERT_GE(archive.size(), 40);
  EXPECT_EQ(archive.left(16), QByteArray("ZAR\0\1\0\0\0\0\0\0\0\0\0\0\0", 16));
  const qint64 toc_size = qFromLittleEndian<qint64>(archive.constData() + 16);
  const QByteArray toc = Inflate(archive.mid(40, toc_size));
  EXPECT_EQ(archive.mid(24, 16), Md5(toc));

  const QByteArray data_area = archive.mid(40 + toc_size);
  EXPECT_EQ(toc, TocEntry("temp", "/", 0, data_area.size(), Md5("abc")));
  // The data area is exactly one zlib stream at the default level.
  EXPECT_EQ(data_area.left(2), QByteArray("\x78\x9c"));
  EXPECT_EQ(Inflate(data_area), QByteArray("abc"));

  QBuffer source;
  source.setData(archive);
  TZLibReadArchive reader(&source);
  ASSERT_EQ(reader.EntryCount(), 1);
  const TTOCEntry& entry = reader.Entry(0);
  EXPECT_EQ(entry.EntryName, QByteArray("temp"));
  EXPECT_EQ(entry.EntryPath, QByteArray("/"));
  EXPECT_EQ(entry.DataOffset, 40 + toc_size);  // absolute after reading
  EXPECT_EQ(entry.PackedSize, data_area.size());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(entry.Digest.data()), 16),
            Md5("abc"));
  EXPECT_EQ(reader.ExtractEntryData(0), QByteArray("abc"));
  EXPECT_EQ(reader.Header().HeaderWordA, 1u);
}

TEST_F(ArchiveTest, EmptyFileIsStoredWithoutData) {
  const QByteArray archive =
      Write({{QStringLiteral("empty"), {}}, {QStringLiteral("next"), "n"}});
  QBuffer source;
  source.setData(archive);
  TZLibReadArchive reader(&source);
  ASSERT_EQ(reader.EntryCount(), 2);
  EXPECT_EQ(reader.Entry(0).PackedSize, 0);
  EXPECT_EQ(DigestToHex(reader.Entry(0).Digest),
            QLatin1String(Md5({}).toHex()));
  // The next entry starts where the empty one would have.
  EXPECT_EQ(reader.Entry(1).DataOffset, reader.Entry(0).DataOffset);
  EXPECT_EQ(reader.ExtractEntryData(0), QByteArray());
  EXPECT_EQ(reader.ExtractEntryData(1), QByteArray("n"));
}

TEST_F(ArchiveTest, EmptyListGivesEmptyTableAndNoEntries) {
  const QByteArray archive = Write({});
  ASSERT_EQ(archive.size(), 40);
  EXPECT_EQ(qFromLittleEndian<qint64>(archive.constData() + 16), 0);
  EXPECT_EQ(archive.mid(24), Md5({}));

  QBuffer source;
  source.setData(archive);
  TZLibReadArchive reader(&source);
  EXPECT_EQ(reader.EntryCount(), 0);
  try {
    reader.ExtractEntryData(0);
    FAIL() << "entry 0 of an empty archive was extracted";
  } catch (const ZLibError& e) {
    FAIL() << "numbered error for a missing entry: " << e.what();
  } catch (const ArchiveError& e) {
    EXPECT_STREQ(e.what(), "Archive entry 0 does not exist (entry count 0)");
  }
  EXPECT_THROW(reader.Entry(-1), ArchiveError);
}

TEST_F(ArchiveTest, DamagedTableIsError1) {
  QByteArray archive = SmallArchive();
  archive[45] = static_cast<char>(archive[45] ^ 0x55);
  const Outcome outcome = ReadAll(archive);
  EXPECT_EQ(outcome.number, 1);
  EXPECT_EQ(outcome.message, "ZLibError(1) corrupted table of contents");
}

struct SignatureCase {
  const char* name;
  QByteArray file;
  int number;
};

void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

class SignatureTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTest, RaisesTheDocumentedError) {
  const Outcome outcome = ReadAll(GetParam().file);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.number, GetParam().number);
  EXPECT_EQ(outcome.message,
            GetParam().number == 2
                ? "ZLibError(2) corrupt file or not a correct file type"
                : "ZLibError(1) corrupted table of contents");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureTest,
    ::testing::Values(
        SignatureCase{"Empty", {}, 2},
        SignatureCase{"Zip", QByteArray("PK\3\4", 4) + QByteArray(60, 0), 2},
        SignatureCase{"LowerCase", QByteArray("zar\0", 4) + QByteArray(60, 0),
                      2},
        SignatureCase{"FourthByteNotZero",
                      QByteArray("ZARX", 4) + QByteArray(60, 0), 2},
        SignatureCase{"TwoLetters", QByteArray("ZA"), 2},
        // Begins right, but the rest of the header is missing: a zero
        // TocPackedSize with a zero digest is not the digest of nothing.
        SignatureCase{"ShortAfterSignature", QByteArray("ZAR\0\1", 5), 1},
        SignatureCase{"ThreeLettersOnly", QByteArray("ZAR"), 1}),
    testing::CaseName());

TEST_F(ArchiveTest, DamagedEntryIsError3WithBothDigests) {
  QByteArray archive = SmallArchive();
  QBuffer source;
  source.setData(archive);
  const qint64 second = TZLibReadArchive(&source).Entry(1).DataOffset;
  // Inside the deflate data of the second entry (not its trailer, whose
  // damage leaves the content whole).
  archive[second + 3] = static_cast<char>(archive[second + 3] ^ 0x10);
  const Outcome outcome = ReadAll(archive);
  EXPECT_EQ(outcome.number, 3);
  const std::string saved =
      Md5(QByteArray(300, 'x') + "yz").toHex().toStdString();
  ASSERT_EQ(outcome.message.size(), std::string("ZLibError(3) ").size() +
                                        std::string("Saved=").size() + 32 +
                                        std::string(" Found=").size() + 32);
  EXPECT_EQ(outcome.message.substr(0, 19 + 32 + 7),
            "ZLibError(3) Saved=" + saved + " Found=");
  const std::string found = outcome.message.substr(19 + 32 + 7);
  EXPECT_NE(found, saved);
  EXPECT_EQ(found.find_first_not_of("0123456789abcdef"), std::string::npos);
}

struct SizeCase {
  const char* name;
  int size;
  bool random;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ChunkTest : public ::testing::TestWithParam<SizeCase> {};

// Sizes around the 1024-byte chunks: the last chunk must get the finishing
// call whether it is full or not, on both sides.
TEST_P(ChunkTest, RoundTripsAndMatchesSingleCallZlib) {
  const SizeCase& c = GetParam();
  QByteArray content = c.random ? RandomBytes(c.size, c.size)
                                : QByteArray("Artist One\r\n1976\r\n")
                                      .repeated(c.size / 18 + 1)
                                      .left(c.size);
  const QByteArray packed = Deflate(content);
  if (c.size == 0) {
    EXPECT_TRUE(packed.isEmpty());
  }
  EXPECT_EQ(Inflate(packed), content);
  // Python's zlib.compress makes one call over the whole input; the chunked
  // stream must be the very same bytes, so any zlib decodes it.
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in"));
  QFile file(in);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  QProcess python;
  python.start(
      QStringLiteral("python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import sys,zlib;d=open(sys.argv[1],'rb').read();"
                      "sys.stdout.buffer.write(zlib.compress(d) if d "
                      "else b'')"),
       in});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.readAllStandardOutput(), packed);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChunkTest,
    ::testing::Values(SizeCase{"Empty", 0, false}, SizeCase{"One", 1, false},
                      SizeCase{"Chunk", 1024, false},
                      SizeCase{"ChunkPlusOne", 1025, true},
                      SizeCase{"TwoChunks", 2048, false},
                      SizeCase{"TwoChunksRandom", 2048, true},
                      SizeCase{"Large", 200000, false},
                      SizeCase{"LargeRandom", 70000, true}),
    testing::CaseName());

TEST(InflateTest, OutputIsCappedAndDamageStopsQuietly) {
  const QByteArray zeros(100000, '\0');
  const QByteArray packed = Deflate(zeros);
  EXPECT_EQ(Inflate(packed, 5000), QByteArray(5000, '\0'));
  const QByteArray part = Inflate(packed.left(packed.size() / 2));
  EXPECT_LT(part.size(), zeros.size());
  EXPECT_EQ(part, zeros.left(part.size()));
  EXPECT_EQ(Inflate(QByteArray("not zlib at all")), QByteArray());
  // Bytes after the end of the stream are ignored.
  EXPECT_EQ(Inflate(packed + "tail"), zeros);
}

TEST_F(ArchiveTest, EntryNameIsTheFileNamePartOfTheSource) {
  TZlibWriteArchive writer;
  writer.Files().AddFile(Put(QStringLiteral("a:b\\c"), "x"));
  ASSERT_TRUE(writer.WriteArchive());
  QBuffer* target = static_cast<QBuffer*>(writer.Target());
  TZLibReadArchive reader(target);
  EXPECT_EQ(reader.Entry(0).EntryName, QByteArray("c"));
}

struct TocTextCase {
  const char* name;
  QByteArray path;
  QByteArray stored;
};

void PrintTo(const TocTextCase& c, std::ostream* os) { *os << c.name; }

class TocTextTest : public ArchiveTest,
                    public ::testing::WithParamInterface<TocTextCase> {};

TEST_P(TocTextTest, StoresTheTrimmedByteCount) {
  TZlibWriteArchive writer;
  writer.Files().InsertFile(0, Put(QStringLiteral("f"), "x"), GetParam().path);
  ASSERT_TRUE(writer.WriteArchive());
  TZLibReadArchive reader(writer.Target());
  EXPECT_EQ(reader.Entry(0).EntryPath, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TocTextTest,
    ::testing::Values(
        TocTextCase{"Plain", "/music", "/music"},
        TocTextCase{"TrailingBlanks", "/music \t\r", "/music"},
        // The count comes from the trimmed text, the bytes from the start.
        TocTextCase{"LeadingBlank", " ab ", " a"}, TocTextCase{"Empty", "", ""},
        TocTextCase{"ZeroInside", QByteArray("ab\0cd", 5), "ab"},
        TocTextCase{"CutAt256", QByteArray(300, 'p'), QByteArray(256, 'p')},
        TocTextCase{"HighBytesKept", "\xE9t\xE9", "\xE9t\xE9"}),
    testing::CaseName());

TEST_F(ArchiveTest, FileListKeepsOrderAndClampsIndexes) {
  TZlibFilesList list;
  EXPECT_EQ(list.AddFile(QStringLiteral("/a")), 0);
  EXPECT_EQ(list.InsertFile(99, QStringLiteral("/c"), "/x"), 1);
  EXPECT_EQ(list.InsertFile(-3, QStringLiteral("/b"), "/y"), 0);
  ASSERT_EQ(list.FileCount(), 3);
  EXPECT_EQ(list.SourceName(0), QStringLiteral("/b"));
  EXPECT_EQ(list.SourceName(1), QStringLiteral("/a"));
  EXPECT_EQ(list.EntryPathOf(1), QByteArray("/"));
  EXPECT_EQ(list.EntryPathOf(2), QByteArray("/x"));
  list.RemoveFile(7);  // ignored
  list.RemoveFile(0);
  EXPECT_EQ(list.SourceName(0), QStringLiteral("/a"));
  EXPECT_EQ(list.SourceName(5), QString());
  list.ClearFiles();
  EXPECT_EQ(list.FileCount(), 0);
}

TEST_F(ArchiveTest, MissingSourceIsListedWithoutData) {
  TZlibWriteArchive writer;
  writer.Files().AddFile(dir_.filePath(QStringLiteral("absent")));
  writer.Files().AddFile(Put(QStringLiteral("present"), "here"));
  ASSERT_TRUE(writer.WriteArchive());
  EXPECT_EQ(writer.Files().PackedSizeOf(0), 0);
  EXPECT_EQ(writer.Files().DigestOf(0), Md5Digest{});
  EXPECT_GT(writer.Files().PackedSizeOf(1), 0);
  const Outcome outcome =
      ReadAll(static_cast<QBuffer*>(writer.Target())->data());
  // The absent file's zero digest is not the digest of empty content.
  EXPECT_EQ(outcome.number, 3);
  TZLibReadArchive reader(writer.Target());
  EXPECT_EQ(reader.ExtractEntryData(1), QByteArray("here"));
}

TEST_F(ArchiveTest, UnreadableSourceFailsWithoutTouchingTheTarget) {
  QDir(dir_.path()).mkdir(QStringLiteral("folder"));
  QByteArray kept("previous content");
  QBuffer target(&kept);
  target.open(QIODevice::ReadWrite);
  TZlibWriteArchive writer;
  writer.SetTarget(&target);
  writer.Files().AddFile(dir_.filePath(QStringLiteral("folder")));
  EXPECT_FALSE(writer.WriteArchive());
  EXPECT_TRUE(writer.ErrorString().contains(QStringLiteral("folder")));
  EXPECT_EQ(kept, QByteArray("previous content"));
}

TEST_F(ArchiveTest, TargetsAreWrittenFromTheStartAndCut) {
  QByteArray previous(5000, '#');
  QBuffer buffer(&previous);
  buffer.open(QIODevice::ReadWrite);
  buffer.seek(100);
  TZlibWriteArchive writer;
  writer.SetTarget(&buffer);
  writer.Files().AddFile(Put(QStringLiteral("temp"), "abc"));
  ASSERT_TRUE(writer.WriteArchive());
  EXPECT_EQ(writer.Target(), &buffer);
  EXPECT_EQ(previous, Write({{QStringLiteral("temp"), "abc"}}));

  QFile file(dir_.filePath(QStringLiteral("out.cqm")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.write(QByteArray(5000, '#'));
  TZlibWriteArchive file_writer;
  file_writer.SetTarget(&file);
  file_writer.Files().AddFile(dir_.filePath(QStringLiteral("temp")));
  ASSERT_TRUE(file_writer.WriteArchive());
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), previous);
}

TEST_F(ArchiveTest, ExtractsIntoGivenAndNewStreams) {
  QBuffer source;
  source.setData(SmallArchive());
  TZLibReadArchive reader(&source);

  QByteArray old(1000, '#');
  QBuffer given(&old);
  EXPECT_EQ(reader.ExtractEntry(0, &given), &given);  // opened when closed
  EXPECT_EQ(old, QByteArray("abc"));
  EXPECT_EQ(given.pos(), 0);

  QFile file(dir_.filePath(QStringLiteral("extracted")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.write(QByteArray(1000, '#'));
  reader.ExtractEntry(1, &file);
  EXPECT_EQ(file.readAll(), QByteArray(300, 'x') + "yz");

  std::unique_ptr<QBuffer> fresh = reader.ExtractEntry(0);
  EXPECT_EQ(fresh->readAll(), QByteArray("abc"));
  EXPECT_THROW(reader.ExtractEntry(2), ArchiveError);
}

// An archive built by another program from the layout alone opens, and one
// that we write decodes with another zlib and MD5.
TEST_F(ArchiveTest, InteroperatesWithAnIndependentCodec) {
  const QByteArray big =
      QByteArray("Song title\r\n").repeated(700) + RandomBytes(3000, 7);
  const QString in_dir = dir_.filePath(QStringLiteral("in"));
  QDir().mkpath(in_dir);
  const QString archive_path = dir_.filePath(QStringLiteral("python.cqm"));
  Python({QStringLiteral("build"), archive_path, QStringLiteral("temp"),
          QStringLiteral("/"), Put(QStringLiteral("in/a"), big),
          QStringLiteral("empty"), QStringLiteral("/x/"),
          Put(QStringLiteral("in/b"), {}), QStringLiteral("third"),
          QStringLiteral("/"), Put(QStringLiteral("in/c"), "abc")});
  QFile python_archive(archive_path);
  ASSERT_TRUE(python_archive.open(QIODevice::ReadOnly));
  {
    TZLibReadArchive reader(&python_archive);
    ASSERT_EQ(reader.EntryCount(), 3);
    EXPECT_EQ(reader.Entry(1).EntryName, QByteArray("empty"));
    EXPECT_EQ(reader.Entry(1).EntryPath, QByteArray("/x/"));
    EXPECT_EQ(reader.ExtractEntryData(0), big);
    EXPECT_EQ(reader.ExtractEntryData(1), QByteArray());
    EXPECT_EQ(reader.ExtractEntryData(2), QByteArray("abc"));
  }

  const QByteArray ours =
      Write({{QStringLiteral("temp"), big},
             {QStringLiteral("empty"), {}},
             {QStringLiteral("ends in blanks  "), RandomBytes(5000, 3)}});
  const QString ours_path = Put(QStringLiteral("ours.cqm"), ours);
  const QString out_dir = dir_.filePath(QStringLiteral("out"));
  QDir().mkpath(out_dir);
  const QList<QByteArray> lines =
      Python({QStringLiteral("decode"), ours_path, out_dir}).split('\n');
  ASSERT_GE(lines.size(), 3);
  QBuffer source;
  source.setData(ours);
  TZLibReadArchive reader(&source);
  const QByteArray expected_names[] = {"temp", "empty", "ends in blanks"};
  const QByteArray expected_contents[] = {big, {}, RandomBytes(5000, 3)};
  for (int i = 0; i < 3; ++i) {
    const TTOCEntry& entry = reader.Entry(i);
    const qint64 relative =
        entry.DataOffset - 40 - reader.Header().TocPackedSize;
    EXPECT_EQ(lines[i], QByteArray::number(i) + ' ' + expected_names[i] +
                            " / " + QByteArray::number(relative) + ' ' +
                            QByteArray::number(entry.PackedSize) + ' ' +
                            Md5(expected_contents[i]).toHex());
    QFile content(out_dir + QStringLiteral("/%1.bin").arg(i));
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), expected_contents[i]);
  }
}

// Every cut of a small archive fails with the error of the part it cuts
// into, or, when only bytes after the last content byte are lost, yields the
// whole content; never anything else.
TEST_F(ArchiveTest, TruncatedFilesFailByThePartTheyLose) {
  const QByteArray archive = SmallArchive();
  QBuffer source;
  source.setData(archive);
  const qint64 toc_end = 40 + TZLibReadArchive(&source).Header().TocPackedSize;
  const std::vector<QByteArray> good = ReadAll(archive).contents;
  for (int length = 0; length < archive.size(); ++length) {
    SCOPED_TRACE(length);
    const Outcome outcome = ReadAll(archive.left(length));
    if (length < 3) {
      EXPECT_EQ(outcome.number, 2);
    } else if (length < 40) {
      EXPECT_EQ(outcome.number, 1);
    } else if (length < toc_end) {
      // A table cut only in its trailer is whole, but then the data is gone.
      EXPECT_TRUE(outcome.number == 1 || outcome.number == 3);
    } else if (outcome.failed) {
      EXPECT_EQ(outcome.number, 3);
    } else {
      EXPECT_EQ(outcome.contents, good);
    }
  }
}

// MD5 stands behind every byte that reaches the caller: damage either fails
// with a numbered error or (in bytes that carry no content, such as a zlib
// trailer) leaves the content exactly as it was.
TEST_F(ArchiveTest, FlippedBitsAnywhereNeverGiveWrongContent) {
  const QByteArray archive = SmallArchive();
  const std::vector<QByteArray> good = ReadAll(archive).contents;
  ASSERT_EQ(good.size(), 2u);
  int failures = 0;
  int cases = 0;
  for (int position = 0; position < archive.size(); ++position) {
    for (int mask : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
      QByteArray damaged = archive;
      damaged[position] = static_cast<char>(damaged[position] ^ mask);
      const Outcome outcome = ReadAll(damaged);
      SCOPED_TRACE(::testing::Message() << position << " ^ " << mask);
      ++cases;
      if (outcome.failed) {
        ++failures;
        EXPECT_TRUE(outcome.number >= 1 && outcome.number <= 3)
            << outcome.message;
        EXPECT_FALSE(position >= 4 && position < 16) << "unchecked word";
      } else {
        EXPECT_EQ(outcome.contents, good);
      }
    }
  }
  EXPECT_GT(failures, cases / 2);
}

struct TocCase {
  const char* name;
  QByteArray toc;
};

void PrintTo(const TocCase& c, std::ostream* os) { *os << c.name; }

class TruncatedTocTest : public ::testing::TestWithParam<TocCase> {};

// A table with a matching digest that ends inside an entry: a reading error
// with a clear message, not a crash and not a numbered error.
TEST_P(TruncatedTocTest, IsAReadError) {
  const Outcome outcome = ReadAll(RawArchive(GetParam().toc, {}));
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.number, 0);
  EXPECT_EQ(outcome.message,
            "Stream read error: the table of contents of the archive ends "
            "inside entry 2");
}

const QByteArray kWholeEntry = TocEntry("a", "/", 0, 0, Md5({}));

INSTANTIATE_TEST_SUITE_P(
    Cases, TruncatedTocTest,
    ::testing::Values(TocCase{"InName", kWholeEntry + "temp"},
                      TocCase{"AfterName",
                              kWholeEntry + QByteArray("temp\0", 5)},
                      TocCase{"InPath", kWholeEntry + QByteArray("temp\0/", 6)},
                      TocCase{"InNumbers", kWholeEntry + kWholeEntry.left(20)}),
    testing::CaseName());

struct RangeCase {
  const char* name;
  qint64 offset;
  qint64 size;
  bool whole;  // the stream still lies inside what is copied
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class EntryRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Offsets and sizes from the table are never trusted: the copy stays inside
// the source (ReadAll checks that its buffer did not grow), and what it
// misses shows as a digest error.
TEST_P(EntryRangeTest, CopiesOnlyFromInsideTheSource) {
  const QByteArray content = QByteArray("abc").repeated(100);
  const QByteArray toc =
      TocEntry("temp", "/", GetParam().offset, GetParam().size, Md5(content));
  const Outcome outcome = ReadAll(RawArchive(toc, Deflate(content)));
  if (GetParam().whole) {
    EXPECT_EQ(outcome.contents, std::vector<QByteArray>{content})
        << outcome.message;
  } else {
    EXPECT_EQ(outcome.number, 3) << outcome.message;
  }
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryRangeTest,
    ::testing::Values(RangeCase{"NegativeOffset", -1000, 100, false},
                      RangeCase{"OffsetBeyondFile", 1 << 30, 100, false},
                      RangeCase{"OffsetInt64Max", kMax, 100, false},
                      RangeCase{"OffsetInt64Min", kMin, 100, false},
                      RangeCase{"NegativeSize", 0, -5, false},
                      RangeCase{"SizeInt64Min", 0, kMin, false},
                      RangeCase{"ZeroSize", 0, 0, false},
                      RangeCase{"SizeInt64Max", 0, kMax, true},
                      RangeCase{"SizeFarBeyondFile", 0, qint64{1} << 40, true}),
    testing::CaseName());

TEST(TocRangeTest, TableSizeInTheHeaderIsNeverTrusted) {
  const QByteArray toc = TocEntry("temp", "/", 0, 0, Md5({}));
  // Nothing to copy: the empty table does not have the stored digest.
  for (qint64 size : {qint64{-1}, kMin, qint64{0}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(ReadAll(RawArchive(toc, {}, size)).number, 1);
  }
  // Too large a size copies to the end of the file; the table's own stream
  // ends first, so it reads whole.
  for (qint64 size : {kMax, qint64{1} << 40, Deflate(toc).size() + qint64{9}}) {
    SCOPED_TRACE(size);
    const Outcome outcome = ReadAll(RawArchive(toc, {}, size));
    EXPECT_FALSE(outcome.failed) << outcome.message;
    EXPECT_EQ(outcome.contents, std::vector<QByteArray>{QByteArray()});
  }
}

class BombTest : public ArchiveTest {};

// 257 MiB of zeros in a few hundred kilobytes, with the digest of all of it:
// more than the reader takes, which is a limit of ours and not damage.
TEST_F(BombTest, EntryBombIsTooLargeNotDamaged) {
  const QString path = dir_.filePath(QStringLiteral("bomb.cqm"));
  Python({QStringLiteral("bomb"), path, QStringLiteral("257")});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_LT(file.size(), 1 << 20);
  TZLibReadArchive reader(&file);
  try {
    reader.ExtractEntryData(0);
    FAIL() << "a 257 MiB entry was extracted";
  } catch (const ArchiveTooLargeError& e) {
    EXPECT_EQ(e.limit(), kMaxInflatedSize);
  } catch (const ArchiveError& e) {
    FAIL() << "reported as " << e.what();
  }
}

struct LimitCase {
  const char* name;
  int size;  // of the entry; the reader takes 4096 bytes
  bool random;
  bool too_large;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class EntryLimitTest : public ArchiveTest,
                       public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EntryLimitTest, OnlyWhatGoesBeyondIsTooLarge) {
  const LimitCase& c = GetParam();
  const QByteArray content =
      c.random ? RandomBytes(c.size, 7) : QByteArray(c.size, 'z');
  QByteArray archive = Write({{QStringLiteral("temp"), content}});
  QBuffer source(&archive);
  source.open(QIODevice::ReadOnly);
  TZLibReadArchive reader(&source, 4096);
  if (c.too_large) {
    EXPECT_THROW(reader.ExtractEntryData(0), ArchiveTooLargeError);
  } else {
    EXPECT_EQ(reader.ExtractEntryData(0), content);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EntryLimitTest,
    ::testing::Values(LimitCase{"Below", 4095, false, false},
                      LimitCase{"At", 4096, false, false},
                      LimitCase{"AtRandom", 4096, true, false},
                      LimitCase{"OneAbove", 4097, false, true},
                      LimitCase{"OneAboveRandom", 4097, true, true},
                      LimitCase{"FarAbove", 100000, false, true}),
    testing::CaseName());

// Damage still reads as damage under a limit.
TEST_F(ArchiveTest, DamagedEntryBelowTheLimitIsStillError3) {
  QByteArray archive = Write({{QStringLiteral("temp"), RandomBytes(3000, 3)}});
  // Random bytes are stored nearly as they are: this one is in the content.
  archive[archive.size() - 1500] = archive[archive.size() - 1500] ^ 0x55;
  QBuffer source(&archive);
  source.open(QIODevice::ReadOnly);
  TZLibReadArchive reader(&source, 4096);
  try {
    reader.ExtractEntryData(0);
    FAIL() << "damage went unseen";
  } catch (const ZLibError& e) {
    EXPECT_EQ(e.number(), 3);
  }
}

// A table just above its own cap, with the right digest of its whole
// content: cut at 16 MiB, it no longer matches, so it never becomes millions
// of entries in memory.
TEST_F(BombTest, TableAboveItsCapFailsItsDigest) {
  const QString path = dir_.filePath(QStringLiteral("big_table.cqm"));
  Python({QStringLiteral("bomb"), path, QStringLiteral("17"),
          QStringLiteral("toc")});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  try {
    TZLibReadArchive reader(&file);
    FAIL() << "a 17 MiB table was read";
  } catch (const ZLibError& e) {
    EXPECT_EQ(e.number(), 1);
  }
}

TEST_F(BombTest, TableBombIsCutAndFailsItsDigest) {
  const QString path = dir_.filePath(QStringLiteral("bomb.cqm"));
  Python({QStringLiteral("bomb"), path, QStringLiteral("257"),
          QStringLiteral("toc")});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  try {
    TZLibReadArchive reader(&file);
    FAIL() << "a 257 MiB table was read";
  } catch (const ZLibError& e) {
    EXPECT_EQ(e.number(), 1);
  }
}

}  // namespace
}  // namespace albumhound

/*
 * Tests saving, opening and packing catalogue files, and the text format inside them.
 * SaveCatalogue turns a tree into text, which goes through a temporary file into an archive at the
 * target; LoadCatalogue goes the other way and adds the nodes to a tree. Describe makes trees
 * comparable as rows, and StoredText gets at the bytes without building a tree. The fixture gives
 * each test its own folder and redirects the places where temporary files appear, so that
 * leftovers can be found. Size limits, injected errors and targets that are not regular files make
 * saves fail.
 */
#include "catalogue/catalogue_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/zlib_archive.h"
#include "catalogue/zlib_stream.h"
#include "common/code_page.h"
#include "platform/program_dir.h"
#include "support/case_name.h"
#include "support/catalogue_trees.h"
#include "support/failing_file_calls.h"
#include "support/files.h"
#include "support/qt_printers.h"
#include "support/save_targets.h"

namespace albumhound {
namespace {

using testing::AddNamed;
using testing::AddSample;
using testing::ReadFile;
using testing::WriteFile;

const QString kScript = QStringLiteral(ALBUMHOUND_TEST_DATA "/make_archive.py");

// One code page line and three records of five lines each: 1 + 3 * 5 = 16. A record holds its
// level, its name and three more cells; an unused cell is still written as an empty line, since
// fields are known only by their position.
const QByteArray kSixteenLines =
    "28591\r\n"
    "0\r\nArtist One\r\n\r\n\r\n\r\n"
    "1\r\nFirst Album\r\n1976\r\n33:00\r\nrock\r\n"
    "2\r\nOpening\r\n2\r\n3:51\r\n\r\n";

// Every node in pre-order: level, the four cells and the record's text, and
// whether the record points back at its node.
std::vector<std::string> Describe(const CatalogueTree& tree) {
  std::vector<std::string> rows;
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextInPreOrder(node)) {
    std::string row = std::to_string(int(tree.LevelOf(node)));
    for (int column = 0; column < kColumnCount; ++column) {
      // A finished row reads 1|First Album|1976|33:00|rock text=First Album. Cells come out as
      // UTF-8, the record's text as the bytes it holds, so the two halves can differ for the same
      // name.
      row += '|' + tree.GetCell(node, column).toStdString();
    }
    const TNodeInfo* info = tree.GetNodeInfo(node);
    row += info == nullptr ? std::string(" no record")
                           : " text=" + info->Text.toStdString() +
                                 (info->Item == node ? "" : " wrong item");
    rows.push_back(row);
  }
  return rows;
}

QStringList Entries(const QString& dir) {
  // QDir leaves out FIFOs and sockets unless System is given, and dot files unless Hidden is;
  // without these flags a leftover could go unseen. The names come sorted.
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden |
                             QDir::NoDotAndDotDot | QDir::System);
}

// A private folder for each test with two subfolders: program stands for the program's own folder,
// where the temporary file goes first, and tmp for the system's, where the fallback goes. Inside
// albumhound, plain testing means the project's own helpers, so gtest's namespace is written
// ::testing.
class CatalogueFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCodePageForTesting("UTF-8");  // whatever the locale of the test run
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkdir(QStringLiteral("program"));
    QDir(dir_.path()).mkdir(QStringLiteral("tmp"));
    program_ = dir_.filePath(QStringLiteral("program"));
    options_.temp_directory = program_;
    // The private fallback folder goes here, where the test can see it.
    old_tmpdir_ = qgetenv("TMPDIR");
    // TMPDIR belongs to the whole process. Its old value has to be read before this line, or
    // TearDown would set the test's own folder again.
    qputenv("TMPDIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
  }
  void TearDown() override {
    qputenv("TMPDIR", old_tmpdir_);
    SetCodePageForTesting({});
  }

  QString Path(const char* name) const {
    return dir_.filePath(QString::fromUtf8(name));
  }
  // Saves, expecting success.
  QString Save(const CatalogueTree& tree, const char* name = "out.cqm") {
    QString error;
    EXPECT_TRUE(SaveCatalogue(tree, Path(name), &error, options_))
        << error.toStdString();
    return Path(name);
  }
  // Reads the text without parsing it, so that tests can compare line ends, code page line and
  // field order byte by byte.
  QByteArray StoredText(const QString& file) {
    QByteArray text;
    QString error;
    EXPECT_TRUE(ReadCatalogueText(file, &text, &error)) << error.toStdString();
    return text;
  }
  // The catalogue file for a text, written by our writer.
  QString Pack(const QByteArray& text, const char* name = "packed.cqm") {
    // Goes past the tree, so that texts no tree would write, such as incomplete records or unknown
    // levels, can be stored and opened.
    QString error;
    EXPECT_TRUE(SaveCatalogueText(text, Path(name), &error, program_))
        << error.toStdString();
    return Path(name);
  }
  void ExpectNoTemporaryFiles() {
    EXPECT_EQ(Entries(program_), QStringList());
    EXPECT_EQ(Entries(dir_.filePath(QStringLiteral("tmp"))), QStringList());
  }

  QTemporaryDir dir_;
  QString program_;
  SaveCatalogueOptions options_;
  QByteArray old_tmpdir_;
};

TEST_F(CatalogueFileTest, SavesTheSixteenLineExample) {
  CatalogueTree tree;
  AddSample(tree);
  const QString file = Save(tree);
  EXPECT_EQ(StoredText(file), kSixteenLines);
  EXPECT_EQ(SplitCatalogueLines(kSixteenLines).size(), 16);

  // One entry, named after the temporary file, path "/".
  QFile archive(file);
  ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
  TZLibReadArchive reader(&archive);
  ASSERT_EQ(reader.EntryCount(), 1);
  EXPECT_EQ(reader.Entry(0).EntryName, QByteArray("temp"));
  EXPECT_EQ(reader.Entry(0).EntryPath, QByteArray("/"));
  ExpectNoTemporaryFiles();
}

TEST_F(CatalogueFileTest, OpeningRestoresAndOpeningAgainAdds) {
  CatalogueTree saved;
  AddSample(saved);
  const QString file = Save(saved);

  CatalogueTree tree;
  QString error;
  ASSERT_TRUE(LoadCatalogue(tree, file, &error)) << error.toStdString();
  EXPECT_EQ(Describe(tree), Describe(saved));
  // Spelled out as well, because the comparison above would also pass if both trees were wrong in
  // the same way.
  EXPECT_EQ(Describe(tree),
            (std::vector<std::string>{
                "0|Artist One||| text=Artist One",
                "1|First Album|1976|33:00|rock text=First Album",
                "2|Opening|2|3:51| text=Opening"}));

  ASSERT_TRUE(LoadCatalogue(tree, file, &error));
  EXPECT_EQ(tree.TopLevelCount(), 2);
  // Three nodes from each opening: the second adds a new artist beside the first and merges
  // nothing.
  EXPECT_EQ(tree.NodeCount(), 6);
  EXPECT_EQ(tree.GetCell(tree.NextSibling(tree.FirstTopLevel()), kName),
            QStringLiteral("Artist One"));
}

TEST_F(CatalogueFileTest, NameLineIsTheRecordTextNotTheCell) {
  CatalogueTree tree;
  CatalogueNode* artist = AddNamed(tree, nullptr, QStringLiteral("ABBA"));
  // A later result may respell an artist's cell; the file keeps the first.
  tree.SetCell(artist, kName, QStringLiteral("Abba"));
  options_.code_page = 1251;
  // The code page option shows up in the first line only, as the name is plain ASCII and has the
  // same bytes in either code page. ABBA is the record's text, while the cell already says Abba.
  EXPECT_EQ(StoredText(Save(tree)),
            QByteArray("1251\r\n0\r\nABBA\r\n\r\n\r\n\r\n"));
}

struct LineBreakCase {
  const char* name;
  const char* line_break;  // put inside every name and cell
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class LineBreakInTextTest
    : public CatalogueFileTest,
      public ::testing::WithParamInterface<LineBreakCase> {};

// Read back, such a break would shift every later line into another field.
TEST_P(LineBreakInTextTest, IsWrittenAsBlanksAndTheTreeKeepsIt) {
  const QString cut = QString::fromLatin1(GetParam().line_break);
  // Each character of the break becomes one blank, so the length of the text stays the same:
  // First, CR, LF, Album is stored as First and Album with two blanks between them.
  const QString blanks(cut.size(), u' ');
  auto with = [](const char* a, const QString& middle, const char* b) {
    return QString::fromLatin1(a) + middle + QString::fromLatin1(b);
  };
  CatalogueTree tree;
  CatalogueNode* artist = AddNamed(tree, nullptr, with("Artist", cut, "One"));
  CatalogueNode* album =
      AddNamed(tree, artist, with("First", cut, "Album"), with("19", cut, "76"),
               with("33", cut, ":00"), with("ro", cut, "ck"));
  AddNamed(tree, album, with("Open", cut, "ing"), QStringLiteral("2"),
           QStringLiteral("3:51"));
  const std::vector<std::string> before = Describe(tree);

  const QString file = Save(tree);
  const QByteArray b = blanks.toLatin1();
  EXPECT_EQ(StoredText(file),
            "28591\r\n0\r\nArtist" + b + "One\r\n\r\n\r\n\r\n1\r\nFirst" + b +
                "Album\r\n19" + b + "76\r\n33" + b + ":00\r\nro" + b +
                "ck\r\n2\r\nOpen" + b + "ing\r\n2\r\n3:51\r\n\r\n");
  EXPECT_EQ(Describe(tree), before);

  CatalogueTree loaded;
  QString error;
  ASSERT_TRUE(LoadCatalogue(loaded, file, &error)) << error.toStdString();
  ASSERT_EQ(loaded.NodeCount(), 3);
  CatalogueNode* loaded_album = loaded.FirstChild(loaded.FirstTopLevel());
  EXPECT_EQ(loaded.GetCell(loaded_album, kName),
            with("First", blanks, "Album"));
  EXPECT_EQ(loaded.GetCell(loaded_album, kGenre), with("ro", blanks, "ck"));
  // The last node still has its time in the right column; one extra line in any record before it
  // would have moved it.
  EXPECT_EQ(loaded.GetCell(loaded.FirstChild(loaded_album), kTime),
            QStringLiteral("3:51"));
}

INSTANTIATE_TEST_SUITE_P(Breaks, LineBreakInTextTest,
                         ::testing::Values(LineBreakCase{"Cr", "\r"},
                                           LineBreakCase{"Lf", "\n"},
                                           LineBreakCase{"CrLf", "\r\n"},
                                           LineBreakCase{"LfCr", "\n\r"}),
                         testing::CaseName());

// Saving an empty tree counts as success but makes no file. Packing an empty text is different: it
// does make a file, which the EmptyText case below opens.
TEST_F(CatalogueFileTest, EmptyTreeWritesNothing) {
  CatalogueTree tree;
  QString error;
  EXPECT_TRUE(SaveCatalogue(tree, Path("empty.cqm"), &error, options_));
  EXPECT_FALSE(QFile::exists(Path("empty.cqm")));
  EXPECT_TRUE(error.isEmpty());
  ExpectNoTemporaryFiles();
}

TEST_F(CatalogueFileTest, LargeTreeRoundTripsInPreOrder) {
  CatalogueTree tree;
  QRandomGenerator random(11);
  for (int a = 0; a < 30; ++a) {
    CatalogueNode* artist =
        AddNamed(tree, nullptr, QStringLiteral("Artist %1").arg(a));
    // The count is drawn once, in the loop's first part, not anew at every step. It is 0 to 3
    // albums, and 0 to 11 tracks below, so nodes without children can occur at both levels.
    for (int b = 0, albums = random.bounded(4); b < albums; ++b) {
      CatalogueNode* album =
          AddNamed(tree, artist, QStringLiteral("Album %1.%2").arg(a).arg(b),
                   QString::number(1960 + random.bounded(60)),
                   QStringLiteral("4%1:00").arg(b), QStringLiteral("jazz"));
      for (int t = 0, tracks = random.bounded(12); t < tracks; ++t) {
        AddNamed(tree, album, QStringLiteral("Track %1").arg(t),
                 QString::number(t + 1), QStringLiteral("3:%1").arg(10 + t));
      }
    }
  }
  CatalogueTree loaded;
  QString error;
  ASSERT_TRUE(LoadCatalogue(loaded, Save(tree), &error));
  EXPECT_EQ(Describe(loaded), Describe(tree));
}

TEST_F(CatalogueFileTest, LargeCatalogueRoundTrips) {
  CatalogueTree tree;
  for (int a = 0; a < 400; ++a) {
    CatalogueNode* artist =
        AddNamed(tree, nullptr, QStringLiteral("Artist number %1").arg(a));
    for (int b = 0; b < 3; ++b) {
      CatalogueNode* album =
          AddNamed(tree, artist, QStringLiteral("Album %1").arg(b),
                   QStringLiteral("1999"), QStringLiteral("40:00"),
                   QStringLiteral("Rock"));
      for (int t = 0; t < 10; ++t) {
        AddNamed(tree, album, QStringLiteral("Track title %1").arg(t),
                 QString::number(t + 1), QStringLiteral("3:33"));
      }
    }
  }
  const QString file = Save(tree);
  // The 12,000 tracks alone take at least 29 bytes each (3 for the level, 15 for the title, 3 for
  // the number, 6 for the time, 2 for the empty cell), 348,000 bytes in all, so the text is well
  // past 262,144.
  EXPECT_GT(StoredText(file).size(), 256 * 1024);
  CatalogueTree loaded;
  QString error;
  ASSERT_TRUE(LoadCatalogue(loaded, file, &error)) << error.toStdString();
  EXPECT_EQ(loaded.NodeCount(), 400 * (1 + 3 * (1 + 10)));
  EXPECT_EQ(Describe(loaded), Describe(tree));
}

TEST_F(CatalogueFileTest, TextIsInTheSystemCodePage) {
  // Replaces the UTF-8 chosen in SetUp. Saving and opening must both run under it, because opening
  // goes by the system's code page and not by the number on the first line.
  SetCodePageForTesting("windows-1251");
  CatalogueTree tree;
  CatalogueNode* artist = AddNamed(tree, nullptr, QStringLiteral("Кино"));
  AddNamed(tree, artist, QStringLiteral("Группа крови"), QStringLiteral("1988"),
           QStringLiteral("40:00"), QStringLiteral("Рок"));
  const QString file = Save(tree);
  const QByteArray text = StoredText(file);
  EXPECT_TRUE(text.contains("\xCA\xE8\xED\xEE\r\n"));  // Кино in 1251
  EXPECT_TRUE(text.endsWith("\xD0\xEE\xEA\r\n"));      // Рок

  CatalogueTree loaded;
  QString error;
  ASSERT_TRUE(LoadCatalogue(loaded, file, &error));
  EXPECT_EQ(Describe(loaded), Describe(tree));
  EXPECT_EQ(loaded.GetNodeInfo(loaded.FirstTopLevel())->Text,
            QByteArray("\xCA\xE8\xED\xEE"));
}

TEST_F(CatalogueFileTest, OpeningAddsAfterWhatTheTreeHolds) {
  CatalogueTree tree;
  AddNamed(tree, nullptr, QStringLiteral("Artist One"));
  AddNamed(tree, nullptr, QStringLiteral("Zebra"));
  QString error;
  ASSERT_TRUE(LoadCatalogue(tree, Pack(kSixteenLines), &error));
  const std::vector<std::string> rows = Describe(tree);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "0|Artist One||| text=Artist One");
  EXPECT_EQ(rows[1], "0|Zebra||| text=Zebra");
  EXPECT_EQ(rows[2], "0|Artist One||| text=Artist One");  // not merged
}

struct SplitCase {
  const char* name;
  QByteArray text;
  std::vector<QByteArray> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, EndsLinesAtCr) {
  std::vector<QByteArray> lines;
  for (QByteArrayView line : SplitCatalogueLines(GetParam().text)) {
    lines.push_back(line.toByteArray());
  }
  EXPECT_EQ(lines, GetParam().lines);
}

// CR ends a line and an LF straight after it is dropped; an LF elsewhere is part of the line. In
// EmptyLines, a CR LF CR LF CR CR LF gives a and then three empty lines, since the lone CR ends
// one by itself. A zero byte ends the text: a CR LF b 0 c CR LF is 8 bytes but yields only a and
// b. The lengths are given there because a C string would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"NoEnd", "a", {"a"}},
        SplitCase{"CrLf", "a\r\n", {"a"}},
        SplitCase{"LastLineOpen", "a\r\nb", {"a", "b"}},
        SplitCase{"CrAlone", "a\rb\r", {"a", "b"}},
        SplitCase{"BareLfStaysInLine", "a\nb\r\n", {"a\nb"}},
        SplitCase{"EmptyLines", "a\r\n\r\n\r\r\n", {"a", "", "", ""}},
        SplitCase{"OnlyCrLf", "\r\n", {""}},
        SplitCase{"ZeroEndsText", QByteArray("a\r\nb\0c\r\n", 8), {"a", "b"}},
        SplitCase{"ZeroFirst", QByteArray("\0a\r\n", 4), {}}),
    testing::CaseName());

struct RecordCase {
  const char* name;
  QByteArray text;  // lines joined with CR LF after a code page line
  std::vector<std::string> nodes;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordTest : public CatalogueFileTest,
                   public ::testing::WithParamInterface<RecordCase> {};

// Through a real catalogue file, so the whole open path is exercised.
TEST_P(RecordTest, BuildsTheTree) {
  CatalogueTree tree;
  QString error;
  ASSERT_TRUE(LoadCatalogue(tree, Pack(GetParam().text), &error))
      << error.toStdString();
  EXPECT_EQ(Describe(tree), GetParam().nodes);
}

// Builds one record of five lines; cells left out become empty lines. The arguments are C strings,
// so none can hold a zero byte.
QByteArray Record(const char* level, const char* name, const char* c1 = "",
                  const char* c2 = "", const char* c3 = "") {
  return QByteArray(level) + "\r\n" + name + "\r\n" + c1 + "\r\n" + c2 +
         "\r\n" + c3 + "\r\n";
}

const QByteArray kArtist = Record("0", "A");
const QByteArray kAlbum = Record("1", "B", "1999", "40:00", "pop");
const QByteArray kTrack = Record("2", "C", "1", "3:00");

// Only full records of five lines count: five lines in all hold none, eleven hold two, and a last
// line without CR LF still counts. Levels wrap as bytes: 257 becomes 1, -254abc becomes 2, and -1
// becomes 255 and is skipped, while x and a 1 after a blank read as 0. An album needs an artist
// and a track needs an album before it, or the record is skipped. In BytesKeptExactly the byte FF
// is not valid UTF-8, so its cell shows U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordTest,
    ::testing::Values(
        RecordCase{"EmptyText", "", {}}, RecordCase{"OneLine", "28591\r\n", {}},
        RecordCase{"FiveLines", "28591\r\n0\r\nA\r\n\r\n\r\n", {}},
        RecordCase{"ElevenLines",
                   "28591\r\n" + kArtist + kAlbum,
                   {"0|A||| text=A", "1|B|1999|40:00|pop text=B"}},
        RecordCase{"TwelveLinesIgnoresTheLast",
                   "28591\r\n" + kArtist + kAlbum + "2\r\n",
                   {"0|A||| text=A", "1|B|1999|40:00|pop text=B"}},
        RecordCase{"NoFinalCrLf",
                   "28591\r\n" + kArtist + "1\r\nB\r\n1999\r\n40:00\r\npop",
                   {"0|A||| text=A", "1|B|1999|40:00|pop text=B"}},
        RecordCase{"LevelThreeIsSkipped",
                   "28591\r\n" + kArtist + Record("3", "X") + kAlbum + kTrack,
                   {"0|A||| text=A", "1|B|1999|40:00|pop text=B",
                    "2|C|1|3:00| text=C"}},
        // The level is TextToInt taken as a byte.
        RecordCase{"LevelByteValue",
                   "28591\r\n" + Record("x", "A") + Record("257", "B") +
                       Record("-254abc", "C") + Record(" 1", "D") +
                       Record("-1", "E"),
                   {"0|A||| text=A", "1|B||| text=B", "2|C||| text=C",
                    "0|D||| text=D"}},
        RecordCase{"OrphansAreSkipped",
                   "28591\r\n" + kTrack + kAlbum + kArtist + kTrack,
                   {"0|A||| text=A"}},
        // "The nearest album above it": a track keeps the last album seen.
        RecordCase{"TrackAfterNewArtistJoinsLastAlbum",
                   "28591\r\n" + kArtist + kAlbum + Record("0", "Z") + kTrack,
                   {"0|A||| text=A", "1|B|1999|40:00|pop text=B",
                    "2|C|1|3:00| text=C", "0|Z||| text=Z"}},
        RecordCase{"CodePageLineIsIgnored",
                   "garbage\r\n" + kArtist,
                   {"0|A||| text=A"}},
        RecordCase{"BytesKeptExactly",
                   "1\r\n0\r\n  name with blanks \r\n\xFF\r\n\r\n\r\n",
                   {"0|  name with blanks |\xEF\xBF\xBD|| "
                    "text=  name with blanks "}}),
    testing::CaseName());

// Short cells are converted once per text and shared; each must still show
// its own text, also for keys that share a slot and for non-ASCII bytes.
TEST_F(CatalogueFileTest, ShortCellsKeepTheirOwnText) {
  QRandomGenerator random(5);
  // Picking single bytes often tears the two bytes of the e-acute apart, so many cells are not
  // valid UTF-8.
  const QByteArray alphabet = "01:9a\xC3\xA9 ";  // "\xC3\xA9" is an e-acute
  auto short_text = [&] {
    QByteArray text;
    for (int i = 0, n = 1 + random.bounded(10); i < n; ++i) {
      text += alphabet[random.bounded(alphabet.size())];
    }
    return text;
  };
  QByteArray text = "28591\r\n";
  CatalogueTree expected;
  CatalogueNode* artist = AddNamed(expected, nullptr, QStringLiteral("A"));
  text += Record("0", "A");
  // This makes 15,000 cells. About one in ten is a single byte with only 8 possible values, so the
  // same short texts return over and over, while longer ones differ.
  for (int i = 0; i < 5000; ++i) {
    const QByteArray c1 = short_text(), c2 = short_text(), c3 = short_text();
    AddNamed(expected, artist, QStringLiteral("B"), ToWide(c1), ToWide(c2),
             ToWide(c3));
    text += Record("1", "B", c1.constData(), c2.constData(), c3.constData());
  }
  CatalogueTree tree;
  AddCatalogueText(tree, text);
  EXPECT_EQ(Describe(tree), Describe(expected));
}

// Stands in for running out of memory part way through a text.
class ThrowingObserver : public CatalogueObserver {
 public:
  explicit ThrowingObserver(int inserts) : inserts_left_(inserts) {}
  void NodeInserted(CatalogueNode*) override {
    // The count goes down after the comparison, so 0 throws on the first insertion and 3 on the
    // fourth. It then stands at -1 and later insertions pass, so the observer throws only once.
    if (inserts_left_-- == 0) throw std::bad_alloc();
  }
  void NodeAboutToBeRemoved(CatalogueNode*) override {}
  void CellChanged(CatalogueNode*, int) override {}
  void Cleared() override {}
  void ChildrenReordered(CatalogueNode*) override {}

 private:
  int inserts_left_;
};

TEST_F(CatalogueFileTest, TextThatRunsOutOfMemoryAddsNothing) {
  const QByteArray text =
      "28591\r\n" + kArtist + kAlbum + kTrack + kTrack + kArtist + kAlbum;
  // Of six insertions the first, second, fourth and sixth fail in turn. The last falls after a
  // second artist was added, so undoing must go back over more than one top-level node and still
  // leave Kept alone.
  for (int inserts : {0, 1, 3, 5}) {
    CatalogueTree tree;
    AddNamed(tree, nullptr, QStringLiteral("Kept"));
    ThrowingObserver observer(inserts);
    tree.SetObserver(&observer);
    EXPECT_THROW(AddCatalogueText(tree, text), std::bad_alloc);
    // The observer is declared after the tree and dies before it, so the tree has to let go of it
    // first.
    tree.SetObserver(nullptr);
    EXPECT_EQ(Describe(tree), std::vector<std::string>{"0|Kept||| text=Kept"})
        << inserts << " nodes inserted before the failure";
  }
}

TEST_F(CatalogueFileTest, OpenThatRunsOutOfMemoryFailsAndSaysSo) {
  CatalogueTree saved;
  AddSample(saved);
  const QString file = Save(saved);
  CatalogueTree tree;
  AddNamed(tree, nullptr, QStringLiteral("Kept"));
  // The third and last insertion of the sample fails. Unlike AddCatalogueText, LoadCatalogue lets
  // no bad_alloc out: it returns false with a message and takes back what it added.
  ThrowingObserver observer(2);
  tree.SetObserver(&observer);
  QString error;
  EXPECT_FALSE(LoadCatalogue(tree, file, &error));
  tree.SetObserver(nullptr);
  EXPECT_EQ(error,
            QStringLiteral("Not enough memory to open the catalogue ") + file);
  EXPECT_EQ(Describe(tree), std::vector<std::string>{"0|Kept||| text=Kept"});
}

// The make member is a plain function pointer, so the lambdas in the list cannot capture anything
// and get the folder as an argument. They run in the test body, once the fixture's folder exists.
struct BadFileCase {
  const char* name;
  // Builds the file in `dir`, returns its path.
  QString (*make)(const QString& dir);
  const char* error;  // exact message, or the start of it when it ends in *
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

QString Made(const QString& dir, const QByteArray& content) {
  const QString path = dir + QStringLiteral("/bad.cqm");
  WriteFile(path, content);
  return path;
}

QByteArray GoodArchive(const QByteArray& text) {
  QTemporaryDir dir;
  QByteArray archive;
  QString error;
  EXPECT_TRUE(BuildCatalogueArchive(text, &archive, &error, dir.path()));
  return archive;
}

class BadFileTest : public CatalogueFileTest,
                    public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, LeavesTheTreeAsItWasAndSaysWhy) {
  CatalogueTree tree;
  AddSample(tree);
  const std::vector<std::string> before = Describe(tree);
  const QString file = GetParam().make(dir_.path());
  QString error;
  EXPECT_FALSE(LoadCatalogue(tree, file, &error));
  EXPECT_EQ(Describe(tree), before);
  // A message that ends in a star is compared only up to the star, for texts that go on with a
  // path or other details.
  std::string expected = GetParam().error;
  if (!expected.empty() && expected.back() == '*') {
    expected.pop_back();
    EXPECT_EQ(error.toStdString().substr(0, expected.size()), expected)
        << error.toStdString();
  } else {
    EXPECT_EQ(error.toStdString(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadFileCase{"Missing",
                    [](const QString& dir) {
                      return dir + QStringLiteral("/none.cqm");
                    },
                    "Cannot open the catalogue *"},
        BadFileCase{"Folder", [](const QString& dir) { return dir; },
                    "Cannot open the catalogue *"},
        BadFileCase{"EmptyFile",
                    [](const QString& dir) { return Made(dir, {}); },
                    "ZLibError(2) corrupt file or not a correct file type"},
        BadFileCase{"PlainText",
                    [](const QString& dir) { return Made(dir, kSixteenLines); },
                    "ZLibError(2) corrupt file or not a correct file type"},
        BadFileCase{"CutInTable",
                    [](const QString& dir) {
                      // The fixed part takes 40 bytes (16, then 8 for the size and 16 for the
                      // digest, as built in TableEndsInsideName), so 50 leaves ten bytes of the
                      // packed table.
                      return Made(dir, GoodArchive(kSixteenLines).left(50));
                    },
                    "ZLibError(1) corrupted table of contents"},
        BadFileCase{"CutInData",
                    [](const QString& dir) {
                      // The entry's data is at the end, so the table stays whole and the fault is
                      // met only when the entry is read: error 3, not error 1.
                      QByteArray archive = GoodArchive(kSixteenLines);
                      return Made(dir, archive.left(archive.size() - 10));
                    },
                    "ZLibError(3) Saved=*"},
        // Large enough for the digest to be checked beside the staging.
        BadFileCase{
            "LargeDamagedEntry",
            [](const QString& dir) {
              QByteArray archive = GoodArchive(
                  "1\r\n" +
                  QByteArray("0\r\nName\r\n1\r\n2\r\n3\r\n").repeated(30000));
              // The middle of the file is in the packed entry, past the short table, and XOR with
              // a nonzero mask changes the byte whatever it held.
              archive[archive.size() / 2] =
                  static_cast<char>(archive[archive.size() / 2] ^ 0x40);
              return Made(dir, archive);
            },
            "ZLibError(3) Saved=*"},
        BadFileCase{"NoEntries",
                    [](const QString& dir) {
                      // Writes an archive with a table but no entries: it opens well and fails
                      // only when entry 0 is asked for.
                      TZlibWriteArchive writer;
                      writer.WriteArchive();
                      // A writer made without a target writes into a QBuffer, which the cast
                      // relies on. The bytes are used while the writer is still alive.
                      return Made(
                          dir, static_cast<QBuffer*>(writer.Target())->data());
                    },
                    "Archive entry 0 does not exist (entry count 0)"},
        BadFileCase{
            "TableEndsInsideName",
            [](const QString& dir) {
              // A table that is packed properly and has the right digest, but whose whole content
              // is four letters, too little for one entry. The digest check passes, and the code
              // that takes the table apart has to notice the end itself.
              const QByteArray toc("temp");
              QByteArray archive("ZAR\0\1\0\0\0\0\0\0\0\0\0\0\0", 16);
              const QByteArray packed = Deflate(toc);
              // The size is that of the packed table, while the digest below is that of the table
              // before packing.
              const qint64 size = packed.size();
              archive += QByteArray(reinterpret_cast<const char*>(&size), 8);
              // fromRawData copies nothing; the digest is a temporary that lives to the end of the
              // statement, by which time += has copied its bytes.
              archive += QByteArray::fromRawData(
                  reinterpret_cast<const char*>(Md5Of(toc).data()), 16);
              return Made(dir, archive + packed);
            },
            "Stream read error: the table of contents of the archive ends "
            "inside entry 1"}),
    testing::CaseName());

// --- The temporary file ---

TEST_F(CatalogueFileTest, LeftoverTemporaryFileIsReplacedAndRemoved) {
  WriteFile(program_ + QStringLiteral("/temp"), "left over from a crash");
  CatalogueTree tree;
  AddSample(tree);
  EXPECT_EQ(StoredText(Save(tree)), kSixteenLines);
  ExpectNoTemporaryFiles();
}

TEST_F(CatalogueFileTest, PlantedLinkIsNotFollowed) {
  const QString victim = Path("victim");
  WriteFile(victim, "precious");
  // Opening temp for writing through this link would empty the victim, so the link itself has to
  // go and a new file take its place.
  ASSERT_TRUE(QFile::link(victim, program_ + QStringLiteral("/temp")));
  CatalogueTree tree;
  AddSample(tree);
  EXPECT_EQ(StoredText(Save(tree)), kSixteenLines);
  EXPECT_EQ(ReadFile(victim), QByteArray("precious"));
  ExpectNoTemporaryFiles();  // the link went, the victim stayed
}

TEST_F(CatalogueFileTest, UnwritableFolderFallsBackToAPrivateFile) {
  // A folder named "temp" in the way, and a folder that cannot exist.
  QDir(program_).mkdir(QStringLiteral("temp"));
  CatalogueTree tree;
  AddSample(tree);
  const QString file = Save(tree);
  EXPECT_EQ(StoredText(file), kSixteenLines);
  // The folder named temp was not made by the save and stays; the fallback file in tmp is gone.
  EXPECT_EQ(Entries(program_), QStringList{QStringLiteral("temp")});
  EXPECT_EQ(Entries(dir_.filePath(QStringLiteral("tmp"))), QStringList());

  WriteFile(Path("plain"), "x");
  // No folder can exist below a plain file, whoever runs the test; taking away write permission
  // would not stop root.
  options_.temp_directory = Path("plain") + QStringLiteral("/sub");
  const QString second = Save(tree, "second.cqm");
  EXPECT_EQ(StoredText(second), kSixteenLines);
  QFile archive(second);
  ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
  EXPECT_EQ(TZLibReadArchive(&archive).Entry(0).EntryName, QByteArray("temp"));
  EXPECT_EQ(Entries(dir_.filePath(QStringLiteral("tmp"))), QStringList());
}

TEST_F(CatalogueFileTest, DefaultTemporaryFolderIsTheProgramsOwn) {
  CatalogueTree tree;
  AddSample(tree);
  QString error;
  ASSERT_TRUE(SaveCatalogue(tree, Path("default.cqm"), &error));
  EXPECT_EQ(StoredText(Path("default.cqm")), kSixteenLines);
  EXPECT_FALSE(QFile::exists(ProgramDirectory() + QStringLiteral("/temp")));
}

// Limits the size of files this process may write, for the length of a scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Ignoring the signal comes first: by default SIGXFSZ ends the process, while an ignored one
    // lets the write fail with EFBIG.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit goes down. A process without privileges could not raise the hard limit
    // again, and the destructor could not put the old values back.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes before the handler, so at no moment is the small limit in force with the
    // signal able to end the process.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  void (*old_handler_)(int);
};

TEST_F(CatalogueFileTest, FailedTemporaryWriteLeavesNothingBehind) {
  const QString target = Path("good.cqm");
  WriteFile(target, "the good old file");
  // The text is 500 * 15 = 7,500 bytes against a limit of 1,000, so writing already stops in the
  // temporary file and the target is not reached.
  const QByteArray text = QByteArray("0\r\nname\r\n\r\n\r\n\r\n").repeated(500);
  QString error;
  {
    FileSizeLimit limit(1000);
    EXPECT_FALSE(SaveCatalogueText(text, target, &error, program_));
  }
  EXPECT_TRUE(error.contains(QStringLiteral("temporary file")))
      << error.toStdString();
  EXPECT_EQ(ReadFile(target), QByteArray("the good old file"));
  ExpectNoTemporaryFiles();
}

TEST_F(CatalogueFileTest, FailedTargetWriteKeepsThePreviousFile) {
  const QString target = Path("good.cqm");
  WriteFile(target, "the good old file");
  // Random bytes do not compress: the archive is larger than the text, so a
  // limit between the two lets the temporary file through and stops the
  // target.
  QByteArray text(200000, Qt::Uninitialized);
  QRandomGenerator random(5);
  for (char& c : text) c = static_cast<char>(random.bounded(256));
  QString error;
  {
    // The temporary file of 200,000 bytes fits under 200,016; the archive adds at least its 40
    // fixed bytes to data that does not shrink, and does not fit.
    FileSizeLimit limit(text.size() + 16);
    EXPECT_FALSE(SaveCatalogueText(text, target, &error, program_));
  }
  EXPECT_TRUE(
      error.startsWith(QStringLiteral("Cannot save the catalogue ") + target))
      << error.toStdString();
  EXPECT_EQ(ReadFile(target), QByteArray("the good old file"));
  EXPECT_EQ(Entries(dir_.path()),
            (QStringList{QStringLiteral("good.cqm"), QStringLiteral("program"),
                         QStringLiteral("tmp")}));
  ExpectNoTemporaryFiles();

  // Without the limit the same save goes through.
  ASSERT_TRUE(SaveCatalogueText(text, target, &error, program_));
  EXPECT_EQ(StoredText(target), text);
}

TEST_F(CatalogueFileTest, TargetInMissingFolderIsReported) {
  CatalogueTree tree;
  AddSample(tree);
  const QString target = Path("no/such/folder/x.cqm");
  QString error;
  EXPECT_FALSE(SaveCatalogue(tree, target, &error, options_));
  EXPECT_TRUE(
      error.startsWith(QStringLiteral("Cannot save the catalogue ") + target))
      << error.toStdString();
  ExpectNoTemporaryFiles();
}

struct WriteFailureCase {
  const char* name;
  testing::FailPoint point;
  int error;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public CatalogueFileTest,
                        public ::testing::WithParamInterface<WriteFailureCase> {
};

// A full disk, a failing sync or rename: the good catalogue stays byte for
// byte, nothing is left beside it and the message gives the system's reason.
TEST_P(SaveFailureTest, KeepsTheGoodFileAndNamesTheReason) {
  CatalogueTree tree;
  AddSample(tree);
  const QString target = Save(tree, "good.cqm");
  const QByteArray good = ReadFile(target);
  // A different tree, so that a target replaced by mistake cannot have the same bytes as before.
  CatalogueTree other;
  AddNamed(other, nullptr, QStringLiteral("Someone Else"));
  QString error;
  {
    // Calls are to fail only within the braces; the save above and the reading below have to work.
    testing::FailingFileCalls calls(GetParam().point, GetParam().error);
    EXPECT_FALSE(SaveCatalogue(other, target, &error, options_));
  }
  // The whole message is compared, so a failure met while writing the temporary file, which has
  // its own message, would not pass for this one.
  EXPECT_EQ(error, QStringLiteral("Cannot save the catalogue ") + target +
                       QStringLiteral(": ") +
                       QString::fromLocal8Bit(std::strerror(GetParam().error)));
  EXPECT_EQ(ReadFile(target), good);
  EXPECT_EQ(Entries(dir_.path()),
            (QStringList{QStringLiteral("good.cqm"), QStringLiteral("program"),
                         QStringLiteral("tmp")}));
  ExpectNoTemporaryFiles();
}

// A write that takes only some of the bytes is no error by itself, so in ShortWriteThenFull the
// reason has to come from a later call. EXDEV is what rename gives when the two names are on
// different file systems.
INSTANTIATE_TEST_SUITE_P(
    Points, SaveFailureTest,
    ::testing::Values(
        WriteFailureCase{"Open", testing::FailPoint::kOpen, EACCES},
        WriteFailureCase{"DiskFull", testing::FailPoint::kFirstWrite, ENOSPC},
        WriteFailureCase{"ShortWriteThenFull", testing::FailPoint::kShortWrite,
                         ENOSPC},
        WriteFailureCase{"Fsync", testing::FailPoint::kFsync, EIO},
        WriteFailureCase{"Rename", testing::FailPoint::kRename, EXDEV}),
    testing::CaseName());

TEST_F(CatalogueFileTest, FullDiskUnderANewNameLeavesNoFile) {
  CatalogueTree tree;
  AddSample(tree);
  QString error;
  {
    testing::FailingFileCalls calls(testing::FailPoint::kFirstWrite, ENOSPC);
    EXPECT_FALSE(SaveCatalogue(tree, Path("new.cqm"), &error, options_));
  }
  EXPECT_TRUE(error.endsWith(QStringLiteral(": No space left on device")))
      << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("new.cqm")));
  EXPECT_EQ(Entries(dir_.path()),
            (QStringList{QStringLiteral("program"), QStringLiteral("tmp")}));
}

struct SaveTargetCase {
  const char* name;
  testing::TargetKind kind;
};

void PrintTo(const SaveTargetCase& c, std::ostream* os) { *os << c.name; }

class SaveTargetKindTest
    : public CatalogueFileTest,
      public ::testing::WithParamInterface<SaveTargetCase> {};

// Renaming the new file over a FIFO, a socket or a folder would put a plain
// file in its place; checked without opening, so a FIFO cannot block.
TEST_P(SaveTargetKindTest, OnlyARegularFileIsReplaced) {
  const testing::TargetKind kind = GetParam().kind;
  const QString target = Path("target.cqm");
  ASSERT_TRUE(testing::MakeTarget(target, kind));
  CatalogueTree tree;
  AddSample(tree);
  QString error;
  const bool saved = SaveCatalogue(tree, target, &error, options_);
  if (testing::IsRefusedKind(kind)) {
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot save the catalogue ") +
                                 target +
                                 QStringLiteral(": not a regular "
                                                "file (")))
        << error.toStdString();
    EXPECT_TRUE(testing::IsStillTarget(target, kind));
    // Nothing was left beside it either.
    EXPECT_EQ(Entries(dir_.path()).filter(QStringLiteral("target.cqm")).size(),
              kind == testing::TargetKind::kLinkToFifo ? 2 : 1);
  } else {
    EXPECT_TRUE(saved) << error.toStdString();
    // For LinkToRegularFile this reads through the name that was given, so the new text has to be
    // found there, whether or not the link itself stays.
    EXPECT_EQ(StoredText(target), kSixteenLines);
  }
  ExpectNoTemporaryFiles();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveTargetKindTest,
    ::testing::Values(
        SaveTargetCase{"Fifo", testing::TargetKind::kFifo},
        SaveTargetCase{"Folder", testing::TargetKind::kFolder},
        SaveTargetCase{"Socket", testing::TargetKind::kSocket},
        SaveTargetCase{"LinkToFifo", testing::TargetKind::kLinkToFifo},
        SaveTargetCase{"RegularFile", testing::TargetKind::kRegularFile},
        SaveTargetCase{"LinkToRegularFile",
                       testing::TargetKind::kLinkToRegularFile}),
    testing::CaseName());

TEST_F(CatalogueFileTest, PackingOverAFifoIsRefusedToo) {
  const QString target = Path("pipe.cqm");
  ASSERT_TRUE(testing::MakeTarget(target, testing::TargetKind::kFifo));
  QString error;
  EXPECT_FALSE(SaveCatalogueText(kSixteenLines, target, &error, program_));
  EXPECT_TRUE(error.contains(QStringLiteral("not a regular file")))
      << error.toStdString();
  EXPECT_TRUE(testing::IsStillTarget(target, testing::TargetKind::kFifo));
  ExpectNoTemporaryFiles();
}

// 257 MiB of text in a small file: a limit of the program, not damage.
TEST_F(CatalogueFileTest, TooLargeCatalogueIsSaidToBeTooLarge) {
  const QString path = Path("huge.cqm");
  QProcess bomb;
  bomb.start(QStringLiteral("python3"),
             {kScript, QStringLiteral("bomb"), path, QStringLiteral("257")});
  ASSERT_TRUE(bomb.waitForFinished(60000));
  ASSERT_EQ(bomb.exitCode(), 0) << bomb.readAllStandardError().data();
  CatalogueTree tree;
  AddSample(tree);
  const std::vector<std::string> before = Describe(tree);
  QString error;
  EXPECT_FALSE(LoadCatalogue(tree, path, &error));
  EXPECT_EQ(error, QStringLiteral("Cannot open the catalogue ") + path +
                       QStringLiteral(": it is too large for this program "
                                      "(more than 256 MiB of text)"));
  EXPECT_EQ(Describe(tree), before);
}

// Another program that knows only the layout writes a catalogue we open, and
// decodes the one we write.
TEST_F(CatalogueFileTest, InteroperatesWithAnIndependentCodec) {
  const QString text_file = Path("catalogue.txt");
  WriteFile(text_file, kSixteenLines);
  const QString python_file = Path("python.cqm");
  QProcess build;
  // The entry name differs from the temp that our writer uses: the reader takes entry 0 whatever
  // it is called.
  build.start(QStringLiteral("python3"),
              {kScript, QStringLiteral("build"), python_file,
               QStringLiteral("any name"), QStringLiteral("/"), text_file});
  ASSERT_TRUE(build.waitForFinished(60000));
  ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().data();
  CatalogueTree tree;
  QString error;
  ASSERT_TRUE(LoadCatalogue(tree, python_file, &error)) << error.toStdString();
  CatalogueTree sample;
  AddSample(sample);
  EXPECT_EQ(Describe(tree), Describe(sample));

  const QString out = Path("out");
  QDir().mkpath(out);
  QProcess decode;
  // Save runs while the arguments are put together, so the file is complete before the script
  // starts. The script puts the first entry into 0.bin.
  decode.start(QStringLiteral("python3"),
               {kScript, QStringLiteral("decode"), Save(sample), out});
  ASSERT_TRUE(decode.waitForFinished(60000));
  ASSERT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().data();
  EXPECT_EQ(ReadFile(out + QStringLiteral("/0.bin")), kSixteenLines);
}

struct NameCase {
  const char* name;
  const char* chosen;
  const char* saved;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, CutsTheExtensionAndAppendsCqm) {
  EXPECT_EQ(CatalogueFileName(QString::fromUtf8(GetParam().chosen)),
            QString::fromUtf8(GetParam().saved));
}

// The last dot of the file name starts the extension, which is replaced. A dot in a folder's name
// does not count, so /home/u.v/list gains .cqm at its end, and neither does a dot in first place:
// .hidden becomes .hidden.cqm. Only one extension goes, so a.tar.gz becomes a.tar.cqm.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameTest,
    ::testing::Values(
        NameCase{"Extension", "my.list", "my.cqm"},
        NameCase{"FullPath", "/home/u/my.list", "/home/u/my.cqm"},
        NameCase{"NoDot", "/home/u/notes", "/home/u/notes.cqm"},
        NameCase{"AlreadyCqm", "x.cqm", "x.cqm"},
        NameCase{"LastDotOnly", "a.tar.gz", "a.tar.cqm"},
        NameCase{"DotFirst", ".hidden", ".hidden.cqm"},
        NameCase{"DotFirstInFolder", "/home/u/.hidden", "/home/u/.hidden.cqm"},
        NameCase{"DotInFolderOnly", "/home/u.v/list", "/home/u.v/list.cqm"},
        NameCase{"NonAscii", "/музыка/Кино.txt", "/музыка/Кино.cqm"}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

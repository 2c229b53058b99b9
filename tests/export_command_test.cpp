// albumhound-cli export: the JSON and CSV read back give the tree that the
// catalogue file holds.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "support/catalogue_trees.h"
#include "support/cli_run.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::CliResult;
using testing::RunCli;

// Names and cells that need quoting or escaping: a comma, quotes, a bare LF
// (a catalogue line ends only at CR), a backslash, a tab, Cyrillic; an album
// without tracks, an artist without albums, a track with a genre, and two
// artists of the same name side by side.
const QByteArray kText =
    "28591\r\n"
    "0\r\nSimon, \"Garfunkel\"\r\n\r\n\r\n\r\n"
    "1\r\nBookends\nRemastered\r\n1968\r\n29:51\r\nfolk, rock\r\n"
    "2\r\nSave the Life of My Child\r\n2\r\n2:49\r\n\r\n"
    "2\r\nA\\B\tC\r\n3\r\n3:05\r\njazz\r\n"
    "1\r\n\"Quoted\"\r\n1970\r\n\r\n\r\n"
    "0\r\n\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE\r\n\r\n\r\n\r\n"
    "0\r\n\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE\r\n\r\n\r\n\r\n"
    "1\r\n\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0 "
    "\xD0\xBA\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8\r\n1988\r\n45:00\r\nrock\r\n"
    "2\r\n=1+1\r\n1\r\n4:45\r\n\r\n";

// RFC 4180 records: fields split at commas outside quotes, "" inside quotes
// a quote, records ended by CR LF outside quotes.
QList<QStringList> ParseCsv(const QByteArray& bytes) {
  // A field grows byte by byte, moves into the row at a comma, and the row moves into the result
  // at CR LF. Decoding from UTF-8 waits until a field is complete, so multibyte characters are
  // never split.
  QList<QStringList> rows;
  QStringList row;
  QByteArray field;
  bool quoted = false;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one. In "Simon, ""Garfunkel""" the
      // last three quotes are read as one literal quote from the first two, then the closing
      // quote.
      if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        // Inside quotes commas and line ends are data, which keeps "Simon, " in one field.
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.append(QString::fromUtf8(field));
      field.clear();
    } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      row.append(QString::fromUtf8(field));
      field.clear();
      rows.append(row);
      row.clear();
      // Steps over the LF; the loop's own increment steps over the CR.
      ++i;
    } else {
      field += c;
    }
  }
  EXPECT_FALSE(quoted) << "an unclosed quote";
  // A finished record leaves both empty, so anything left over belongs to a record that was never
  // ended.
  EXPECT_TRUE(field.isEmpty() && row.isEmpty()) << "no CR LF after the last";
  return rows;
}

// The rows the CSV must hold for `tree`, in its order.
QList<QStringList> ExpectedRows(const CatalogueTree& tree) {
  QList<QStringList> rows = {{u"artist"_s, u"album"_s, u"year"_s,
                              u"album_time"_s, u"genre"_s, u"number"_s,
                              u"track"_s, u"track_time"_s, u"track_genre"_s}};
  for (CatalogueNode* a = tree.FirstTopLevel(); a; a = tree.NextSibling(a)) {
    // An artist without albums still gets one row: the name and eight empty cells, nine columns
    // like the header.
    if (!tree.FirstChild(a)) {
      rows.append(QStringList{tree.GetCell(a, kName)} + QStringList(8));
    }
    for (CatalogueNode* b = tree.FirstChild(a); b; b = tree.NextSibling(b)) {
      const QStringList album = {tree.GetCell(a, kName), tree.GetCell(b, 0),
                                 tree.GetCell(b, 1), tree.GetCell(b, 2),
                                 tree.GetCell(b, 3)};
      // Five album cells and four empty ones. The track loop below then has nothing to visit, so
      // the album appears exactly once.
      if (!tree.FirstChild(b)) rows.append(album + QStringList(4));
      for (CatalogueNode* t = tree.FirstChild(b); t; t = tree.NextSibling(t)) {
        // The number column comes before the title, while the node keeps the title in cell 0 and
        // the number in cell 1, hence the swapped indexes.
        rows.append(album + QStringList{tree.GetCell(t, 1), tree.GetCell(t, 0),
                                        tree.GetCell(t, 2),
                                        tree.GetCell(t, 3)});
      }
    }
  }
  // For kText this gives six rows: the header, two tracks of the first album, the album without
  // tracks, the artist without albums, and the one track of the last album.
  return rows;
}

// The tree the JSON describes, built as the readers build one.
void TreeFromJson(const QByteArray& bytes, CatalogueTree& tree) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // A fatal assertion only returns from this function, which must therefore be void and fill the
  // caller's tree. The caller goes on and compares whatever was built so far.
  ASSERT_EQ(error.error, QJsonParseError::NoError)
      << error.errorString().toStdString() << " at " << error.offset;
  const QJsonObject root = document.object();
  ASSERT_EQ(root.keys(), QStringList{u"artists"_s});
  for (const QJsonValue artist_value : root[u"artists"_s].toArray()) {
    const QJsonObject artist = artist_value.toObject();
    // QJsonObject returns its keys sorted, so this holds whatever order the export writes them in.
    ASSERT_EQ(artist.keys(), (QStringList{u"albums"_s, u"name"_s}));
    CatalogueNode* artist_node =
        testing::AddNamed(tree, nullptr, artist[u"name"_s].toString());
    for (const QJsonValue album_value : artist[u"albums"_s].toArray()) {
      const QJsonObject album = album_value.toObject();
      // The exact size rules out extra keys. A missing key would otherwise pass unnoticed, as
      // toString() turns an undefined value into an empty string.
      ASSERT_EQ(album.size(), 5);
      CatalogueNode* album_node = testing::AddNamed(
          tree, artist_node, album[u"title"_s].toString(),
          album[u"year"_s].toString(), album[u"time"_s].toString(),
          album[u"genre"_s].toString());
      for (const QJsonValue track_value : album[u"tracks"_s].toArray()) {
        const QJsonObject track = track_value.toObject();
        ASSERT_EQ(track.size(), 4);
        // toString() gives an empty string for a JSON number, so a track number written as 2
        // instead of "2" is caught here rather than as a puzzling empty cell.
        for (const QJsonValue value : track) ASSERT_TRUE(value.isString());
        testing::AddNamed(tree, album_node, track[u"title"_s].toString(),
                          track[u"number"_s].toString(),
                          track[u"time"_s].toString(),
                          track[u"genre"_s].toString());
      }
    }
  }
}

// The parameter is the value given to --format. GoogleTest builds a new fixture for each test, so
// every test starts with its own folder and no earlier output in it.
class ExportCommandTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString error;
    // Its own temporary folder: tests running side by side share the
    // program's.
    ASSERT_TRUE(SaveCatalogueText(kText, File(), &error, dir_.path()))
        << error.toStdString();
    ASSERT_TRUE(LoadCatalogue(tree_, File(), &error)) << error.toStdString();
    // Two of the three artists share a name and stand side by side. If loading merged them, both
    // sides of the later comparisons could agree on a wrong tree, so the count is pinned first.
    ASSERT_EQ(tree_.TopLevelCount(), 3);
  }
  QString File() const { return dir_.filePath(u"in.cqm"_s); }
  QString Format() const { return QString::fromLatin1(GetParam()); }

  // The export read back against the tree the file holds.
  void ExpectTheTree(const QByteArray& bytes) {
    if (Format() == u"json"_s) {
      CatalogueTree read_back;
      TreeFromJson(bytes, read_back);
      EXPECT_EQ(testing::TreeLines(read_back), testing::TreeLines(tree_));
      EXPECT_EQ(read_back.TopLevelCount(), tree_.TopLevelCount());
    } else {
      // CSV repeats the artist and album cells on every track row, so the tree is flattened to
      // rows for comparison instead of being rebuilt from them.
      EXPECT_EQ(ParseCsv(bytes), ExpectedRows(tree_));
    }
  }

  QTemporaryDir dir_;
  CatalogueTree tree_;
};

TEST_P(ExportCommandTest, ReadBackGivesTheCatalogueTree) {
  const CliResult r = RunCli({u"export"_s, File(), u"--format"_s, Format()});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  ExpectTheTree(r.out);
}

TEST_P(ExportCommandTest, WritesTheSameToAFileOrWithDash) {
  // Here the options come before the file, in the other runs after it; both orders must be
  // accepted.
  const CliResult to_stdout =
      RunCli({u"export"_s, u"--format"_s, Format(), File(), u"-o"_s, u"-"_s});
  EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err.toStdString();
  ExpectTheTree(to_stdout.out);
  const QString out = dir_.filePath(u"out"_s);
  const CliResult to_file =
      RunCli({u"export"_s, File(), u"--format"_s, Format(), u"-o"_s, out});
  EXPECT_EQ(to_file.exit_code, 0) << to_file.err.toStdString();
  EXPECT_TRUE(to_file.out.isEmpty());
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte for byte, so line ends and encoding may not differ between a file and standard
  // output.
  EXPECT_EQ(file.readAll(), to_stdout.out);
}

TEST_P(ExportCommandTest, FailureWritesNothingAndSaysWhy) {
  const QString plain = dir_.filePath(u"plain.txt"_s);
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The catalogue text is written as it is, without SaveCatalogueText, so the export must refuse
  // the file although its content reads like a catalogue.
  file.write(kText);
  file.close();
  const QString out = dir_.filePath(u"out"_s);
  const CliResult not_catalogue =
      RunCli({u"export"_s, plain, u"--format"_s, Format(), u"-o"_s, out});
  // Status 1 marks a failure while working, as opposed to 2 for a wrong command line.
  EXPECT_EQ(not_catalogue.exit_code, 1);
  EXPECT_TRUE(not_catalogue.err.contains("ZLibError(2)"))
      << not_catalogue.err.toStdString();
  // A failed read must not leave an empty or partial output file behind.
  EXPECT_FALSE(QFile::exists(out));

  // The parent folders do not exist, so opening the output fails whatever rights the user running
  // the tests has.
  const QString no_dir = dir_.filePath(u"no/such/out"_s);
  const CliResult unwritable =
      RunCli({u"export"_s, File(), u"--format"_s, Format(), u"-o"_s, no_dir});
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_TRUE(
      unwritable.err.contains("Cannot write " + QFile::encodeName(no_dir)))
      << unwritable.err.toStdString();
  EXPECT_TRUE(unwritable.out.isEmpty());
}

// Every test above runs once per format; a further format also needs its own branch in
// ExpectTheTree, where anything but "json" is read as CSV.
INSTANTIATE_TEST_SUITE_P(Formats, ExportCommandTest,
                         ::testing::Values("json", "csv"));

}  // namespace
}  // namespace albumhound

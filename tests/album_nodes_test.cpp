/*
 * Checks how album blocks of a result page become artist, album and track nodes in the catalogue
 * tree. The first group feeds pages to ParseNextAlbum and looks at cells, node records, the status
 * text and KeepParsing, which ends a run when it turns false. The second reads the same bytes
 * twice, with AlbumReader and with a plain step-by-step reference, and demands the same outcome
 * from both. Both fixtures set the code page before a test body runs and set it again on the way
 * out, so the order of the tests does not matter.
 */
#include "search/album_nodes.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/html_text.h"
#include "parse/result_list.h"
#include "search/result_filter.h"
#include "support/album_blocks.h"
#include "support/array_readers.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::Block;
using testing::CutBefore;
using testing::FakeSearchWindow;
using testing::Fixture;
using testing::Row;

class ParseNextAlbumTest : public ::testing::Test {
 protected:
  // The expected names are given as UTF-8 bytes, so the code page is fixed. KeepParsing has to be
  // set here, or the loop in ParseAll would not read a single album.
  ParseNextAlbumTest() {
    SetCodePageForTesting("UTF-8");
    run_.KeepParsing = true;
  }
  ~ParseNextAlbumTest() override { SetCodePageForTesting(QByteArray()); }

  // Reads from the start of the page at each call, with a reader that lives no longer than the
  // call, so a temporary page will do. The tree and the run carry over from one call to the next
  // within a test.
  void ParseAll(const QByteArray& page, int albums) {
    AlbumReader reader(page);
    for (int i = 0; i < albums && run_.KeepParsing; ++i) {
      ParseNextAlbum(window_, run_, reader);
    }
  }

  CatalogueTree& tree() { return window_.tree; }
  // Counts from 0 in the order of the top-level nodes; null when there are not that many.
  CatalogueNode* Artist(int index) {
    CatalogueNode* node = tree().FirstTopLevel();
    for (int i = 0; i < index && node != nullptr; ++i) {
      node = tree().NextSibling(node);
    }
    return node;
  }
  QString Cell(CatalogueNode* node, int column) {
    return tree().GetCell(node, column);
  }

  FakeSearchWindow window_;
  SearchRun run_;
};

TEST_F(ParseNextAlbumTest, ReadsRealisticPage) {
  QByteArray page = Fixture("result_page.html");
  // These three reads come before the albums and in this order; FailingAlbumEndsTheRun repeats
  // them to start from the same bytes.
  ASSERT_TRUE(SkipToList(page));
  EXPECT_EQ(ReadResultCount(page), 57);
  EXPECT_EQ(ReadPageCount(page), 6);
  ParseAll(page, 10);

  EXPECT_TRUE(run_.KeepParsing);
  EXPECT_EQ(tree().CountAlbums(), 10);
  // The second "PINK FLOYD" album joined the first artist node.
  EXPECT_EQ(tree().TopLevelCount(), 9);
  CatalogueNode* bjork = Artist(0);
  EXPECT_EQ(Cell(bjork, kName), QStringLiteral("Björk"));
  CatalogueNode* floyd = Artist(1);
  // The cell shows the spelling of the latest album that joined the node, while the node's record
  // keeps that of the first.
  EXPECT_EQ(Cell(floyd, kName), QStringLiteral("PINK FLOYD"));
  EXPECT_EQ(tree().GetNodeInfo(floyd)->Text, QByteArray("Pink Floyd"));
  EXPECT_EQ(tree().ChildCount(floyd), 2);

  CatalogueNode* album = tree().FirstChild(bjork);
  EXPECT_EQ(Cell(album, kName), QStringLiteral("Love Is All"));
  EXPECT_EQ(Cell(album, kYearNumber), QStringLiteral("1997"));
  EXPECT_EQ(Cell(album, kTime), QStringLiteral("44:12"));
  EXPECT_EQ(Cell(album, kGenre), QStringLiteral("rock"));
  EXPECT_EQ(tree().ChildCount(album), 10);
  CatalogueNode* track = tree().NextSibling(tree().FirstChild(album));
  EXPECT_EQ(Cell(track, kName), QStringLiteral("Jóga"));
  EXPECT_EQ(Cell(track, kYearNumber), QStringLiteral("2"));
  EXPECT_EQ(Cell(track, kTime), QStringLiteral("6:26"));
  EXPECT_EQ(Cell(track, kGenre), QString());
  // The record holds bytes in the code page, not wide text: C3 B3 is the "ó" of the cell above.
  EXPECT_EQ(tree().GetNodeInfo(track)->Text, QByteArray("J\xC3\xB3ga"));

  // No "Year:" label, and a year of 0: both leave the year cell empty.
  EXPECT_EQ(Cell(tree().FirstChild(Artist(2)), kYearNumber), QString());
  EXPECT_EQ(Cell(tree().FirstChild(Artist(4)), kYearNumber), QString());
  EXPECT_EQ(Cell(tree().FirstChild(Artist(4)), kName),
            QStringLiteral("Heaven or Las Vegas & Love"));
  // Each album overwrites the status text, so the title of the last one is left.
  EXPECT_EQ(window_.status, QStringLiteral("found \"Love Songs...\""));
}

TEST_F(ParseNextAlbumTest, FailingAlbumEndsTheRun) {
  // In title mode every album title has to pass the test for the word. "Love Is All" passes
  // although the search says "LOVE", so case does not count.
  window_.mode = SearchMode::kTitle;
  window_.search_text = QStringLiteral("LOVE");
  QByteArray page = Fixture("result_page.html");
  SkipToList(page);
  ReadResultCount(page);
  ReadPageCount(page);
  ParseAll(page, 10);
  EXPECT_FALSE(run_.KeepParsing);
  // "OK Computer" failed: it is gone with its artist, and nothing after it
  // was read.
  EXPECT_EQ(tree().CountAlbums(), 7);
  for (CatalogueNode* n = tree().FirstTopLevel(); n;
       n = tree().NextSibling(n)) {
    EXPECT_NE(Cell(n, kName), QStringLiteral("Radiohead"));
  }
  // The status is set before the album is tested, so it names the album that failed although its
  // node is gone.
  EXPECT_EQ(window_.status, QStringLiteral("found \"OK Computer...\""));
}

// The split ignores blanks around the slash, so "AC/DC" is cut in two and the later slashes stay
// in the title. A heading with no slash is all artist, which leaves an empty title in the tree and
// in the status.
TEST_F(ParseNextAlbumTest, HeadingSplitsAtFirstSlash) {
  ParseAll(Block("AC/DC / Back / Black", "Tracks: 1 x", {Row("1", "a", "1")}) +
               Block("Solo", "Tracks: 1 x", {Row("1", "a", "1")}),
           2);
  EXPECT_EQ(Cell(Artist(0), kName), QStringLiteral("AC"));
  EXPECT_EQ(Cell(tree().FirstChild(Artist(0)), kName),
            QStringLiteral("DC / Back / Black"));
  EXPECT_EQ(Cell(Artist(1), kName), QStringLiteral("Solo"));
  EXPECT_EQ(Cell(tree().FirstChild(Artist(1)), kName), QString());
  EXPECT_EQ(window_.status, QStringLiteral("found \"...\""));
}

TEST_F(ParseNextAlbumTest, ArtistMatchIgnoresCaseOfAsciiLettersOnly) {
  const QList<QByteArray> rows = {Row("1", "a", "1")};
  // The first two differ only in ASCII letters and share a node. C3 B6 and C3 96, the two cases of
  // "ö", lie outside ASCII and are not folded, so the last two blocks make a node each.
  ParseAll(Block("abba / One", "Tracks: 1 x", rows) +
               Block("ABBA / Two", "Tracks: 1 x", rows) +
               Block("Bj\xC3\xB6rk / Three", "Tracks: 1 x", rows) +
               Block("BJ\xC3\x96RK / Four", "Tracks: 1 x", rows),
           4);
  EXPECT_EQ(tree().ChildCount(Artist(0)), 2);
  EXPECT_EQ(Cell(Artist(0), kName), QStringLiteral("ABBA"));
  EXPECT_EQ(tree().GetNodeInfo(Artist(0))->Text, QByteArray("abba"));
  EXPECT_EQ(Cell(Artist(1), kName), QStringLiteral("Björk"));
  EXPECT_EQ(Cell(Artist(2), kName), QStringLiteral("BJÖRK"));
}

// Of the five blocks only two leave an album. A count of 3 over two rows still makes three tracks,
// the last one empty, and a negative count makes an album without tracks. A count of 0, a word and
// 1000 drop the whole album.
TEST_F(ParseNextAlbumTest, TrackCountDecidesTrackNodes) {
  QList<QByteArray> two = {Row("1", "a", "1:00"), Row("2", "b", "2:00")};
  ParseAll(Block("A / Short", "Tracks: 3 x", two) +
               Block("A / Negative", "Tracks: -2 x", two) +
               Block("A / Zero", "Tracks: 0 x", two) +
               Block("A / Word", "Tracks: many x", two) +
               Block("A / Huge", "Tracks: 1000 x", two),
           5);
  CatalogueNode* artist = Artist(0);
  ASSERT_EQ(tree().ChildCount(artist), 2);
  CatalogueNode* short_album = tree().FirstChild(artist);
  ASSERT_EQ(tree().ChildCount(short_album), 3);
  CatalogueNode* third =
      tree().NextSibling(tree().NextSibling(tree().FirstChild(short_album)));
  EXPECT_EQ(Cell(third, kName), QString());
  EXPECT_EQ(Cell(third, kTime), QString());
  CatalogueNode* negative = tree().NextSibling(short_album);
  EXPECT_EQ(Cell(negative, kName), QStringLiteral("Negative"));
  EXPECT_EQ(tree().ChildCount(negative), 0);
}

// Together with the 1000 above this fixes the limit from both sides. There are no rows here at
// all: the count alone decides how many nodes are made.
TEST_F(ParseNextAlbumTest, LargestAllowedTrackCountIsRead) {
  ParseAll(Block("A / Long", "Tracks: 999 x", {}), 1);
  EXPECT_EQ(tree().ChildCount(tree().FirstChild(Artist(0))), 999);
}

// Numbers are shown as text, so "007" and "07" must not shrink to "7" and "9a" stays whole; only
// the blanks around " 9 " go. The second album repeats the same numbers to show that they read the
// same again.
TEST_F(ParseNextAlbumTest, TrackNumbersKeepTheirDigits) {
  const QList<QByteArray> numbers = {"7",    "07",  "007", "0", "70",
                                     "1234", " 9 ", "9a",  "10"};
  QList<QByteArray> rows;
  for (const QByteArray& number : numbers) rows.append(Row(number, "t", "1"));
  ParseAll(Block("A / Numbers", "Tracks: 9 x", rows) +
               Block("A / Again", "Tracks: 9 x", rows),
           2);
  for (CatalogueNode* album = tree().FirstChild(Artist(0)); album;
       album = tree().NextSibling(album)) {
    CatalogueNode* track = tree().FirstChild(album);
    for (const QByteArray& number : numbers) {
      ASSERT_NE(track, nullptr);
      EXPECT_EQ(Cell(track, kYearNumber),
                QString::fromLatin1(number.trimmed()));
      track = tree().NextSibling(track);
    }
  }
}

// The number only decides whether the year is shown; what is shown is the text as written, "0042"
// and not "42". Zero, a word and a negative year leave the cell empty.
TEST_F(ParseNextAlbumTest, YearShownOnlyWhenPositive) {
  const QList<QByteArray> rows = {Row("1", "a", "1")};
  ParseAll(Block("A / 1", "Tracks: 1 Year: 0042 x", rows) +
               Block("A / 2", "Tracks: 1 Year: 0 x", rows) +
               Block("A / 3", "Tracks: 1 Year: n/a x", rows) +
               Block("A / 4", "Tracks: 1 Year: -1999 x", rows),
           4);
  CatalogueNode* album = tree().FirstChild(Artist(0));
  EXPECT_EQ(Cell(album, kYearNumber), QStringLiteral("0042"));
  for (int i = 0; i < 3; ++i) {
    album = tree().NextSibling(album);
    EXPECT_EQ(Cell(album, kYearNumber), QString()) << i;
  }
}

TEST_F(ParseNextAlbumTest, IncompleteBlocksAddNothing) {
  window_.status = QStringLiteral("before");
  // A blank heading stops the reading before the status is touched.
  ParseAll("<table><tr><td>  </td></tr></table>", 1);
  EXPECT_EQ(window_.status, QStringLiteral("before"));

  // Here the heading is good, so the status changes, but the blank details cell stops the reading
  // before a node is made. No artist is left behind without an album.
  ParseAll(Block("A / Empty", " <br> ", {}), 1);
  EXPECT_EQ(window_.status, QStringLiteral("found \"Empty...\""));
  EXPECT_EQ(tree().NodeCount(), 0);

  ParseAll(QByteArray(), 1);
  EXPECT_EQ(tree().NodeCount(), 0);
}

TEST_F(ParseNextAlbumTest, BadBytesNeverCrashOrHang) {
  const QByteArray page = Fixture("result_page.html");
  // A fixed seed gives the same damage in every run, so a failing round can be repeated.
  QRandomGenerator random(7);
  for (int round = 0; round < 300; ++round) {
    // The bound is exclusive: the length goes from 0 to one less than the page's. The loop below
    // checks for an empty array, since it has no position to pick from one.
    QByteArray damaged = page.first(random.bounded(int(page.size())));
    for (int flips = random.bounded(20); flips > 0 && !damaged.isEmpty();
         --flips) {
      damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
    }
    // Every third round loses all its tags, so no search for one can find anything.
    if (round % 3 == 0) damaged.replace('<', QByteArray(1, '\0'));
    window_.tree.ClearAll();
    // An earlier round may have ended its run; without this the rounds after it would read
    // nothing.
    run_.KeepParsing = true;
    ParseAll(damaged, 12);
    // Whatever was read forms a well-formed tree.
    for (CatalogueNode* n = tree().FirstTopLevel(); n;
         n = tree().NextInPreOrder(n)) {
      // Each node must have a record, and that record must point back at its own node.
      ASSERT_NE(tree().GetNodeInfo(n), nullptr);
      ASSERT_EQ(tree().GetNodeInfo(n)->Item, n);
    }
  }
}

// The reading of one album step by step as first designed, through the
// public toolkit only: CutBefore for every cut and StripTags on the wide form
// of every cell. The album reader must build the same tree from any bytes.
void ReferenceParseNextAlbum(FakeSearchWindow& window, SearchRun& run,
                             QByteArray& page) {
  auto cut = [](QByteArray& text, const char* pattern) {
    return CutBefore(text, QByteArray(pattern));
  };
  // The tag is cut at its name and then at the next ">", so attributes are passed over. The cell
  // is made wide before its tags are stripped, which is the order the other reader has to match
  // for any code page.
  auto next_cell = [&](QByteArray& text) {
    cut(text, "<TD");
    cut(text, ">");
    return StripTags(ToWide(cut(text, "</TD>")));
  };
  // Hands out one row as an array of its own, so that a row with too few cells cannot take cells
  // from the next.
  auto next_row = [&](QByteArray& text) {
    cut(text, "<TR");
    cut(text, ">");
    return cut(text, "</TR>");
  };
  cut(page, "<TABLE");
  cut(page, ">");
  QByteArray heading_table = cut(page, "</TABLE>");
  const QByteArray heading = next_cell(heading_table);
  // Leaves before the status is set: a block without a heading must not be seen at all.
  if (TrimText(heading).isEmpty()) return;
  QByteArray rest = heading;
  // SplitFirst takes the part up to the first slash out of rest; what stays there is the title,
  // further slashes included.
  const QByteArray artist = TrimText(SplitFirst(rest, "/"));
  const QByteArray title = TrimText(rest);
  window.SetStatusText(QStringLiteral("found \"") + ToWide(title) +
                       QStringLiteral("...\""));

  cut(page, "<TABLE");
  cut(page, ">");
  QByteArray details = cut(page, "</TABLE>");
  // The details table holds an inner table, whose end tag comes first. The second cut adds the
  // part up to the outer end, where the track rows are, and the inner end tag itself drops out of
  // the joined text.
  details += cut(page, "</TABLE>");
  const QByteArray cell = next_cell(details);
  if (TrimText(cell).isEmpty()) return;
  // Takes the word after the label from a copy, so the labels may stand in any order. In "Year:
  // 1999 Disc-ID: rock" the text after "Year:" starts with "1999 " and gives 1999, but nothing
  // follows "rock", so the genre is empty.
  auto value = [&](const char* label) {
    QByteArray copy = cell;
    cut(copy, label);
    copy = TrimText(copy);
    const qsizetype blank = copy.indexOf(' ');
    return blank < 0 ? QByteArray() : TrimText(copy.first(blank + 1));
  };
  const QByteArray track_count = value("Tracks:");
  const QByteArray total_time = value("Total time:");
  const QByteArray year = value("Year:");
  const QByteArray genre = value("Disc-ID:");
  // The results are not wanted: these two calls move past the second cell and the row beneath, so
  // that the next row is the first track.
  next_cell(details);
  next_row(details);
  const int count = TextToInt(track_count);
  // Decided before any node is added, so a dropped album leaves no artist behind. A negative count
  // passes, and the loop below then adds no track.
  if (count == 0 || count > kMaxTrackCount) return;

  CatalogueTree& tree = window.tree;
  CatalogueNode* artist_node = tree.FirstTopLevel();
  // Compares the shown name, as code page bytes with only ASCII letters folded, and takes the
  // first artist that matches.
  while (artist_node != nullptr &&
         UpperAscii(ToAnsi(tree.GetCell(artist_node, kName))) !=
             UpperAscii(artist)) {
    artist_node = tree.NextSibling(artist_node);
  }
  if (artist_node == nullptr) {
    artist_node = tree.AddNode(nullptr, NodeCells{}, artist);
  }
  // Done for an artist that was already there as well, so the cell takes the newest spelling; the
  // record's text is set only when the node is made.
  tree.SetCell(artist_node, kName, ToWide(artist));
  CatalogueNode* album = tree.AddNode(artist_node, NodeCells{}, title);
  tree.SetCell(album, kName, ToWide(title));
  tree.SetCell(album, kYearNumber,
               TextToInt(year) >= 1 ? ToWide(year) : QString());
  tree.SetCell(album, kTime, ToWide(total_time));
  tree.SetCell(album, kGenre, ToWide(genre));
  // Runs by the announced count, not by the rows found; once the rows run out, the cells that
  // follow are empty.
  for (int i = 0; i < count; ++i) {
    QByteArray row = next_row(details);
    QByteArray first = next_cell(row);
    const QByteArray number = TrimText(SplitFirst(first, "."));
    const QByteArray name = TrimText(next_cell(row));
    const QByteArray time = TrimText(next_cell(row));
    CatalogueNode* track = tree.AddNode(album, NodeCells{}, name);
    tree.SetCell(track, kYearNumber, ToWide(number));
    tree.SetCell(track, kName, ToWide(name));
    tree.SetCell(track, kTime, ToWide(time));
  }
  // Has to come last: a failed test can remove the album and its artist, so neither pointer may be
  // used afterwards.
  ApplyWordTest(window, run,
                window.mode == SearchMode::kArtist ? artist_node : album);
}

// Every node in pre-order: level, cells and record.
QStringList Dump(const CatalogueTree& tree) {
  QStringList lines;
  for (CatalogueNode* n = tree.FirstTopLevel(); n; n = tree.NextInPreOrder(n)) {
    // In pre-order the level of each node is enough to tell the shape of the tree, so equal lists
    // mean equal trees.
    QString line = QString::number(static_cast<int>(tree.LevelOf(n)));
    for (int column = 0; column < kColumnCount; ++column) {
      line += QStringLiteral("|") + tree.GetCell(n, column);
    }
    const TNodeInfo* info = tree.GetNodeInfo(n);
    // Hex keeps bytes apart that would look alike as text, and stays readable when a comparison
    // fails.
    line += QStringLiteral("|") +
            (info ? QString::fromLatin1(info->Text.toHex()) : QString());
    lines.append(line);
  }
  return lines;
}

// The parameter is the name of the code page, so each test below runs once for each page in the
// list at the end.
class ReaderAgreementTest : public ::testing::TestWithParam<const char*> {
 protected:
  ReaderAgreementTest() { SetCodePageForTesting(GetParam()); }
  ~ReaderAgreementTest() override { SetCodePageForTesting(QByteArray()); }

  // Reads up to twelve albums both ways and compares all that is left.
  void ExpectSameReading(const QByteArray& page, bool by_artist,
                         const QString& words) {
    // Each way gets its own window, run and page, so nothing one of them does can reach the other.
    FakeSearchWindow windows[2];
    SearchRun runs[2];
    QByteArray pages[2] = {page, page};
    AlbumReader reader(pages[0]);
    for (int way = 0; way < 2; ++way) {
      windows[way].mode = by_artist ? SearchMode::kArtist : SearchMode::kTitle;
      windows[way].search_text = words;
      runs[way].KeepParsing = true;
      // Twelve is more than the ten albums of the fixture page, so both ways also have to agree on
      // reading past the end.
      for (int i = 0; i < 12 && runs[way].KeepParsing; ++i) {
        if (way == 0) {
          ParseNextAlbum(windows[0], runs[0], reader);
        } else {
          ReferenceParseNextAlbum(windows[1], runs[1], pages[1]);
        }
      }
    }
    // The page is printed in hex so that a damaged one can be rebuilt from the failure. A failed
    // ASSERT leaves only this helper; a loop in the calling test goes on.
    ASSERT_EQ(Dump(windows[0].tree), Dump(windows[1].tree))
        << page.toHex().constData();
    ASSERT_EQ(windows[0].status_history, windows[1].status_history);
    // The reference eats its page from the front, while the reader leaves the array alone and
    // counts the bytes it has taken; what remains must be equal.
    ASSERT_EQ(pages[0].sliced(reader.taken()), pages[1]);
    ASSERT_EQ(runs[0].KeepParsing, runs[1].KeepParsing);
  }
};

TEST_P(ReaderAgreementTest, RealisticPageReadsAsDesigned) {
  QByteArray page = Fixture("result_page.html");
  ASSERT_TRUE(SkipToList(page));
  ExpectSameReading(page, true, QString());
  // The second reading uses the word that ends the run early in FailingAlbumEndsTheRun, so that
  // stopping is compared too.
  ExpectSameReading(page, false, QStringLiteral("LOVE"));
}

TEST_P(ReaderAgreementTest, DamagedPagesReadAsDesigned) {
  const QByteArray page = Fixture("result_page.html");
  const QByteArray start = "<!-- result 1 -->";
  // Starts at the first album, so the damage hits the blocks and not the page's head. The fixture
  // has to contain the marker, since sliced() must not be given a -1.
  const QByteArray albums = page.sliced(page.indexOf(start));
  QRandomGenerator random(31);
  for (int round = 0; round < 150; ++round) {
    QByteArray damaged = albums.first(random.bounded(int(albums.size())));
    // Up to 29 changes a round. Removal can empty the array, so that is checked again before each
    // position is drawn.
    for (int flips = random.bounded(30); flips > 0 && !damaged.isEmpty();
         --flips) {
      const int at = random.bounded(int(damaged.size()));
      switch (random.bounded(4)) {
        case 0:  // any byte, high ones included
          damaged[at] = char(random.bounded(256));
          break;
        case 1: {  // a piece of markup where it does not belong
          const char* const markup[] = {"</td>", "<TD x>", "</table>", "</TR>"};
          damaged.insert(at, markup[random.bounded(4)]);
          break;
        }
        case 2:  // text outside ASCII, valid or not
          // Odd rounds insert a whole "ö", even ones the first two bytes of a three-byte
          // character. In windows-1251 the same bytes are separate characters.
          damaged.insert(at, round % 2 ? "\xC3\xB6" : "\xE2\x82");
          break;
        default:
          // Takes out at most 39 bytes, fewer near the end, and can so join the halves of two
          // tags.
          damaged.remove(at, random.bounded(40));
      }
    }
    // Every third round tests titles for "o" and may stop early; the others test artists without a
    // word.
    ExpectSameReading(damaged, round % 3 != 0,
                      round % 3 == 0 ? QStringLiteral("o") : QString());
  }
}

// Details tables whose inner table ends elsewhere than right after the row
// that is skipped, or is missing: read on the joined parts as designed.
TEST_P(ReaderAgreementTest, InnerTableShapesReadAsDesigned) {
  const QByteArray heading =
      "<table><tr><td><b>A / T</b></td></tr></table>\n<TABLE border=0>";
  // Announces two tracks and leaves its row open, so that each of the middles below can supply the
  // skipped cell and row in its own way.
  const QByteArray details = "<tr><td>Tracks: 2 Total time: 9:00 x</td>";
  const QByteArray tracks =
      "<tr><td>1.</td><td>One</td><td>4:00</td></tr>"
      "<tr><td>2.</td><td>Two</td><td>5:00</td></tr></table>";
  const QList<QByteArray> middles = {
      // The usual shape: the skipped row ends where the inner table does.
      "<td>x</td></tr><tr><td><table><tr><td>l</td></tr></table></td></tr>",
      // Text after the inner table's last row.
      "<td>x</td></tr><tr><td><table><tr><td>l</td></tr>more</table></td>"
      "</tr>",
      // The skipped row ends before the inner table's last row.
      "<td>x</td></tr><tr><td>a</td></tr><tr><td><table><tr><td>l</td></tr>"
      "</table></td></tr>",
      // No row end in the inner table: the skip reaches into the tracks.
      "<td>x</td></tr><tr><td><table><td>l</td></table></td></tr>",
      // No inner table at all.
      "<td>x</td></tr><tr><td>links</td></tr>",
      // The skipped cell's end only after the inner table.
      "<td>x<table><tr><td>l</td></tr></table></td></tr>",
  };
  for (const QByteArray& middle : middles) {
    // The block stands there twice, so a reader that ends the first one at the wrong place also
    // shows it in the second.
    ExpectSameReading(heading + details + middle + tracks + "\n" + heading +
                          details + middle + tracks,
                      true, QString());
  }
}

// Where the details table ends among or inside the track rows, or not at
// all, or holds fewer rows than its count: read as designed.
TEST_P(ReaderAgreementTest, TableEndAmongTheRowsReadsAsDesigned) {
  const QByteArray heading =
      "<table><tr><td><b>A / T</b></td></tr></table>\n<TABLE border=0>";
  const QByteArray skipped =
      "<td>x</td></tr><tr><td><table><tr><td>l</td></tr></table></td></tr>";
  // The count is passed as text so that "-1" goes through the same path as the others.
  auto details = [](const char* count) {
    return QByteArray("<tr><td>Tracks: ") + count + " Total time: 9:00 x</td>";
  };
  const QByteArray one = "<tr><td>1.</td><td>One</td><td>4:00</td></tr>";
  // The end tag stands after the rows, between them, inside a title, inside an attribute or before
  // a row's own end. Where a list has none, the search for it runs on into the heading table of
  // the second copy.
  const QList<QByteArray> tracks = {
      one + "<tr><td>2.</td><td>Two</td><td>5:00</td></tr></table>",
      one + "</table><tr><td>2.</td><td>Two</td><td>5:00</td></tr></table>",
      one + "<tr><td>2.</td><td>T</table>wo</td><td>5:00</td></tr></table>",
      one + "<tr><td>2.</td><td x='</TABLE>'>Two</td><td>5:00</td></tr>",
      one + "<tr x='</table>'><td>2.</td><td>Two</td><td>5:00</td></tr>",
      one + "<tr><td>2.</td><td>Two</td><td>5:00</td></tr>",
      one + "</table>",
      one + "<tr><td>2.</td><td>Two</td><td>5:00</td></table></tr></table>",
  };
  // The lists hold one or two rows: 3 asks for more than there are, 1 stops after the first, and
  // -1 reads none but keeps the album.
  for (const char* count : {"2", "3", "-1", "1"}) {
    for (const QByteArray& rows : tracks) {
      const QByteArray album = heading + details(count) + skipped + rows;
      ExpectSameReading(album + "\n" + album, true, QString());
    }
  }
}

// One code page with characters of several bytes and one with a single byte each, as the reference
// converts every cell to wide text and back.
INSTANTIATE_TEST_SUITE_P(CodePages, ReaderAgreementTest,
                         ::testing::Values("UTF-8", "windows-1251"));

}  // namespace
}  // namespace albumhound

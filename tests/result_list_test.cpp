/*
 * Checks the readers that take a result page apart: the counts in its header, the skip to the
 * list, and the albums one by one. The header readers and SkipToList cut what they consume off the
 * front of the byte array they are given. AlbumReader instead leaves the page as it is and reports
 * its position through taken(), so the tests slice the page there to see the rest. ReadNext also
 * tells how far it got: no heading, a heading without a usable track count, or a whole album.
 * Tests that need a code page set it before building the reader and call the setter again at the
 * end, because the setting outlives the reader.
 */
#include "parse/result_list.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/code_page.h"
#include "support/album_blocks.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::Block;
using testing::Row;

struct HeaderCase {
  const char* name;
  // A function pointer lets one table drive both count readers.
  int (*reader)(QByteArray&);
  QByteArray page;
  int value;
  // What must remain of the page; it tells a missing marker from an unreadable number, since both
  // give 0.
  QByteArray left;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderReaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderReaderTest, ReadsNumberAndConsumesMarker) {
  // Works on a copy, because the reader shortens its argument and the parameter is const.
  QByteArray page = GetParam().page;
  EXPECT_EQ(GetParam().reader(page), GetParam().value);
  EXPECT_EQ(page, GetParam().left);
}

// A marker that is found is consumed even when no number can be read before it; one that is
// missing, or in another case, leaves the page untouched. The result count needs some other
// character ahead of the blanks and digits: "x:   57" gives 57 but " 57" gives 0. The page count
// is the other way round: " 6" gives 6 and "x 6" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderReaderTest,
    ::testing::Values(
        HeaderCase{"Count", ReadResultCount,
                   "<p>57 result(s) found displayed on 6", 57, " 6"},
        HeaderCase{"CountAfterBlanks", ReadResultCount,
                   "x:   57 result(s) found displayed on", 57, ""},
        HeaderCase{"CountWithInnerBlank", ReadResultCount,
                   ">1 234 result(s) found displayed on", 1, ""},
        HeaderCase{"OnlyDigitsBeforeMarker", ReadResultCount,
                   " 57 result(s) found displayed on z", 0, " z"},
        HeaderCase{"NoDigits", ReadResultCount,
                   "x result(s) found displayed on z", 0, " z"},
        HeaderCase{"CountMissing", ReadResultCount, "57 results", 0,
                   "57 results"},
        HeaderCase{"CountMarkerCaseMatters", ReadResultCount,
                   "x 5 Result(s) found displayed on", 0,
                   "x 5 Result(s) found displayed on"},
        HeaderCase{"Pages", ReadPageCount, " 6 page(s). Page", 6, " Page"},
        HeaderCase{"PagesMissing", ReadPageCount, " 6 pages", 0, " 6 pages"},
        HeaderCase{"PagesNotANumber", ReadPageCount, "x 6 page(s).", 0, ""}),
    testing::CaseName());

// The character after the marker goes too, here the "|". With nothing behind the marker there is
// none to drop and the page ends up empty. The marker's case counts, and a failed search changes
// nothing.
TEST(SkipToListTest, DropsMarkerAndOneCharacter) {
  QByteArray page("head One list| rest");
  EXPECT_TRUE(SkipToList(page));
  EXPECT_EQ(page, QByteArray(" rest"));
  QByteArray at_end("One list");
  EXPECT_TRUE(SkipToList(at_end));
  EXPECT_TRUE(at_end.isEmpty());
  QByteArray missing("one list here");
  EXPECT_FALSE(SkipToList(missing));
  EXPECT_EQ(missing, QByteArray("one list here"));
}

// What ReadNextAlbum tells the caller, and the record it fills.
struct AlbumReadCase {
  const char* name;
  QByteArray page;
  AlbumRead read;
  // Compared just for kAlbum; the zeros in the other rows are fillers.
  size_t tracks;
};

void PrintTo(const AlbumReadCase& c, std::ostream* os) { *os << c.name; }

class ReadNextAlbumTest : public ::testing::TestWithParam<AlbumReadCase> {};

TEST_P(ReadNextAlbumTest, TellsHowFarTheBlockGot) {
  SetCodePageForTesting("UTF-8");
  QByteArray page = GetParam().page;
  AlbumReader reader(page);
  AlbumEntry album;
  // A record left from the album before: whatever is read replaces it.
  album.Tracks.resize(5);
  EXPECT_EQ(reader.ReadNext(&album), GetParam().read);
  // With the other results the old five tracks may still be there, so the size is not checked.
  if (GetParam().read == AlbumRead::kAlbum) {
    EXPECT_EQ(album.Tracks.size(), GetParam().tracks);
  }
  SetCodePageForTesting(QByteArray());
}

// A count of 0 or 1000 stops at kHeading, while 999 is accepted further down. A negative count is
// not refused: -3 gives an album without tracks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNextAlbumTest,
    ::testing::Values(
        AlbumReadCase{"Nothing", "", AlbumRead::kNoHeading, 0},
        AlbumReadCase{"BlankHeading", "<table><tr><td> </td></tr></table>",
                      AlbumRead::kNoHeading, 0},
        AlbumReadCase{"EmptyDetails", Block("A / B", " ", {}),
                      AlbumRead::kHeading, 0},
        AlbumReadCase{"ZeroTracks", Block("A / B", "Tracks: 0 x", {}),
                      AlbumRead::kHeading, 0},
        AlbumReadCase{"TooManyTracks", Block("A / B", "Tracks: 1000 x", {}),
                      AlbumRead::kHeading, 0},
        AlbumReadCase{"NegativeCount", Block("A / B", "Tracks: -3 x", {}),
                      AlbumRead::kAlbum, 0},
        AlbumReadCase{"Album",
                      Block("A / B", "Tracks: 2 x",
                            {Row("1", "a", "1:00"), Row("2", "b", "2:00")}),
                      AlbumRead::kAlbum, 2}),
    testing::CaseName());

// The heading is split at its first " / ", so the second one stays in the title, and the genre is
// the part of the disc ID before its slash. Tags inside a cell become blanks, which turns
// "J<i>ó</i>ga" into "J ó ga", and the blanks around " 2 " are trimmed.
TEST(ReadNextAlbum, FillsTheRecordAsThePageWritesIt) {
  SetCodePageForTesting("UTF-8");
  QByteArray page = Block("Bj\xC3\xB6rk / Homo / genic",
                          "Tracks: 2 Total time: 44:12 Year: 1997 "
                          "Disc-ID: rock / 1",
                          {Row("1", "Hunter", "4:15"),
                           Row(" 2 ", "J<i>\xC3\xB3</i>ga", "5:05")}) +
                    "next";
  AlbumReader reader(page);
  AlbumEntry album;
  ASSERT_EQ(reader.ReadNext(&album), AlbumRead::kAlbum);
  EXPECT_EQ(album.Artist, QByteArray("Bj\xC3\xB6rk"));
  EXPECT_EQ(album.Title, QByteArray("Homo / genic"));
  EXPECT_EQ(album.Details.TrackCount, QByteArray("2"));
  EXPECT_EQ(album.Details.TotalTime, QByteArray("44:12"));
  EXPECT_EQ(album.Details.Year, QByteArray("1997"));
  EXPECT_EQ(album.Details.Genre, QByteArray("rock"));
  ASSERT_EQ(album.Tracks.size(), 2u);
  EXPECT_EQ(album.Tracks[1].Number, QByteArray("2"));
  EXPECT_EQ(album.Tracks[1].Title, QByteArray("J \xC3\xB3 ga"));
  EXPECT_EQ(album.Tracks[1].Time, QByteArray("5:05"));
  // Reading stops right behind the table's end tag, so the line break after it is still there.
  EXPECT_EQ(page.sliced(reader.taken()), QByteArray("\nnext"));
  SetCodePageForTesting(QByteArray());
}

// Rows that never end, padded with the start of a tag: every missing row
// reads empty, and the album is still read whole.
TEST(ReadNextAlbum, UnendedRowsReadAsEmptyTracks) {
  SetCodePageForTesting("UTF-8");
  QByteArray page = Block("A / Padded", "Tracks: 999 x", {});
  // Cuts off the closing tag so that more row text can be put inside the same table; it is added
  // again after the padding.
  page.truncate(page.lastIndexOf("</table>"));
  page += "<tr><td>1.</td><td>";
  while (page.size() < (1 << 20)) page += "<t";
  page += "</table>after";
  AlbumReader reader(page);
  AlbumEntry album;
  ASSERT_EQ(reader.ReadNext(&album), AlbumRead::kAlbum);
  ASSERT_EQ(album.Tracks.size(), 999u);
  for (const TrackEntry& track : album.Tracks) {
    EXPECT_TRUE(track.Number.isEmpty() && track.Title.isEmpty() &&
                track.Time.isEmpty());
  }
  EXPECT_EQ(page.sliced(reader.taken()), QByteArray("after"));
  SetCodePageForTesting(QByteArray());
}

// Found by fuzzing: a page whose rest holds no table tag (here one byte) is
// never used up; each read says so without consuming anything.
TEST(ReadNextAlbum, RestWithoutTableTagsIsNeverConsumed) {
  for (const QByteArray& page :
       {QByteArray("\x14"), QByteArray("text after the last table"),
        Block("A / B", "Tracks: 1", {Row("1", "T", "1:00")}) + "tail"}) {
    SCOPED_TRACE(page.toStdString());
    AlbumReader reader(page);
    AlbumEntry album;
    // The first two pages end this loop at once; the third gives its one album first.
    while (reader.ReadNext(&album) != AlbumRead::kNoHeading) {
    }
    const qsizetype rest = reader.taken();
    // Some text is left over, so a caller has to stop at kNoHeading and not wait until the page is
    // used up.
    EXPECT_LT(rest, page.size());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(reader.ReadNext(&album), AlbumRead::kNoHeading);
      EXPECT_EQ(reader.taken(), rest);
    }
  }
}

}  // namespace
}  // namespace albumhound

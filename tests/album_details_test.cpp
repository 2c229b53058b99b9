/*
 * Checks how the facts about an album and its tracks are read out of the HTML of a details table.
 * ReadAlbumDetails and ReadTrackRow both eat what they read from the front of the array they are
 * given, so the first has to run before the second, on the same array. Tables of named cases cover
 * the text rules of each reader, and two single tests cover what is left of the input afterwards.
 */
#include "parse/album_details.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/array_readers.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using testing::ReadAlbumDetails;
using testing::ReadTrackRow;

// Puts the cell under test where the reader expects it, followed by the one cell and the one row
// it has to pass over before the track rows begin.
QByteArray DetailsTable(const QByteArray& cell, const QByteArray& rows) {
  return "<td>" + cell + "</td><td>cover</td></tr><tr><td>links</td></tr>" +
         rows;
}

struct DetailsCase {
  const char* name;
  QByteArray cell;
  AlbumDetails expected;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the type. A
// failure then shows the case's name instead of its raw bytes.
void PrintTo(const DetailsCase& c, std::ostream* os) { *os << c.name; }

class ReadAlbumDetailsTest : public ::testing::TestWithParam<DetailsCase> {};

TEST_P(ReadAlbumDetailsTest, TakesFirstWordAfterEachLabel) {
  // The reader shortens its input, so it gets a copy; the parameter is const.
  QByteArray details = DetailsTable(GetParam().cell, "");
  AlbumDetails values;
  ASSERT_TRUE(ReadAlbumDetails(details, &values));
  EXPECT_EQ(values.TrackCount, GetParam().expected.TrackCount);
  EXPECT_EQ(values.TotalTime, GetParam().expected.TotalTime);
  EXPECT_EQ(values.Year, GetParam().expected.Year);
  EXPECT_EQ(values.Genre, GetParam().expected.Genre);
}

// A value runs from its label to the next blank. With no blank after it the value is empty, which
// is why "Disc-ID: rock" at the very end gives no genre. A label that is missing makes the value
// the first word of the cell, so "12 songs" gives 12 as the year and the genre too. A tab does not
// end a word, while a <br> does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAlbumDetailsTest,
    ::testing::Values(
        DetailsCase{"WorkedExample",
                    "Tracks: 9 Total time: 41:07 Year: 1999 Disc-ID: rock "
                    "/ 7a0a4c09",
                    {"9", "41:07", "1999", "rock"}},
        DetailsCase{"WithBreaks",
                    "Tracks: 9<br>Total time: 41:07<br>Year: 1999<br>"
                    "Disc-ID: rock / 7a0a4c09",
                    {"9", "41:07", "1999", "rock"}},
        DetailsCase{"GenreLastWordIsEmpty",
                    "Tracks: 9 Total time: 41:07 Year: 1999 Disc-ID: rock",
                    {"9", "41:07", "1999", ""}},
        DetailsCase{"LowerCaseLabel",
                    "tracks: 12 TOTAL TIME: 3:00 year: 2001 disc-id: jazz x",
                    {"12", "3:00", "2001", "jazz"}},
        DetailsCase{"MultiWordValueKeepsFirst",
                    "Tracks: 2 Total time: 41 min Year: 1999 Disc-ID: a b",
                    {"2", "41", "1999", "a"}},
        DetailsCase{"LabelsInAnyOrder",
                    "Year: 1980 Disc-ID: blues / 1 Tracks: 3 Total time: 9:00 "
                    "end",
                    {"3", "9:00", "1980", "blues"}},
        DetailsCase{"MissingLabelsReadCellStart",
                    "Tracks: 4 Disc-ID: folk / 2",
                    {"4", "Tracks:", "Tracks:", "folk"}},
        DetailsCase{"MissingTracksReadsNumberAtStart",
                    "12 songs Total time: 1:00 x",
                    {"12", "1:00", "12", "12"}},
        DetailsCase{"TabStaysInsideWord",
                    "Tracks: 5\tsongs here Total time: 1:00 Year: 1 Disc-ID: "
                    "a b",
                    {"5\tsongs", "1:00", "1", "a"}},
        DetailsCase{"FirstOccurrenceWins",
                    "Tracks: 1 Tracks: 2 Total time: x y Year: z w Disc-ID: "
                    "g h",
                    {"1", "x", "z", "g"}}),
    testing::CaseName());

// A cell of only blanks and markup is refused before any field is written, which the year set
// beforehand shows.
TEST(ReadAlbumDetails, EmptyCellReadsNothing) {
  QByteArray details = DetailsTable("  <br> ", "<tr><td>1.</td></tr>");
  const QByteArray before = details;
  AlbumDetails values;
  values.Year = "kept";
  EXPECT_FALSE(ReadAlbumDetails(details, &values));
  EXPECT_EQ(values.Year, QByteArray("kept"));
  // Only the first cell was consumed.
  EXPECT_TRUE(details.startsWith("<td>cover</td>"));
}

// What is passed over goes by position, not content: the cell "1." is the skipped cell, the row
// "2." the skipped row, and the first track read is number 3.
TEST(ReadAlbumDetails, SkipsOneCellAndOneRowEvenWithTrackData) {
  QByteArray details =
      "<td>Tracks: 1 x</td><td>1.</td><td>Skipped</td></tr>"
      "<tr><td>2.</td><td>Also skipped</td><td>1:00</td></tr>"
      "<tr><td>3.</td><td>Read</td><td>2:00</td></tr>";
  AlbumDetails values;
  ASSERT_TRUE(ReadAlbumDetails(details, &values));
  const TrackEntry track = ReadTrackRow(details);
  EXPECT_EQ(track.Number, QByteArray("3"));
  EXPECT_EQ(track.Title, QByteArray("Read"));
  EXPECT_EQ(track.Time, QByteArray("2:00"));
}

struct TrackCase {
  const char* name;
  QByteArray row;
  TrackEntry expected;
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class ReadTrackRowTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(ReadTrackRowTest, ReadsNumberTitleTime) {
  QByteArray details = GetParam().row;
  const TrackEntry track = ReadTrackRow(details);
  EXPECT_EQ(track.Number, GetParam().expected.Number);
  EXPECT_EQ(track.Title, GetParam().expected.Title);
  EXPECT_EQ(track.Time, GetParam().expected.Time);
}

// The number ends at its first stop, so "1.2." gives 1. A tag inside a title leaves a blank
// behind, cells that are not there read as empty, and the time is taken as text without a check,
// as "61:99 min" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTrackRowTest,
    ::testing::Values(
        TrackCase{"Plain",
                  "<tr><td align=right>7.</td><td> Teardrop </td>"
                  "<td>5:29</td></tr>",
                  {"7", "Teardrop", "5:29"}},
        TrackCase{"NumberWithoutStop",
                  "<tr><td> 12 </td><td>A</td><td>1</td>"
                  "</tr>",
                  {"12", "A", "1"}},
        TrackCase{"NumberWithTwoStops",
                  "<tr><td>1.2.</td><td>A</td><td>1</td></tr>",
                  {"1", "A", "1"}},
        TrackCase{"TwoCells", "<tr><td>1.</td><td>A</td></tr>", {"1", "A", ""}},
        TrackCase{"MarkupInTitle",
                  "<tr><td>1.</td><td><i>Wo</i>rd</td><td>1:00</td></tr>",
                  {"1", "Wo rd", "1:00"}},
        TrackCase{"MissingRow", "</table>", {"", "", ""}},
        TrackCase{"TimeAsWritten",
                  "<TR><TD>3.</TD><TD>x</TD><TD>  61:99 min</TD></TR>",
                  {"3", "x", "61:99 min"}}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

/*
 * Feeds release search answers into MusicBrainzAlbumGroups and checks which albums come out, in
 * which order, and which edition stands for each. Table rows hold JSON entries that Read wraps and
 * parses; the releases are then added one by one, and AlbumLines turns the result into short text
 * lines. Order of adding matters, since it settles both the order of albums and ties between equal
 * editions. Two further tests fill releases by hand to check what Add reports for each edition.
 */
#include "search/musicbrainz_release_groups.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "search/musicbrainz_json.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

// The editions as the service's release search answers them.
QByteArray SearchAnswer(const QByteArray& releases) {
  // Only the entries vary; the count of 30 stays the same however many of them are passed in.
  return R"({"created":"2026-01-01T00:00:00.000Z","count":30,"offset":0,)"
         R"("releases":[)" +
         releases + "]}";
}

std::vector<MusicBrainzRelease> Read(const QByteArray& releases) {
  std::optional<std::vector<MusicBrainzRelease>> hits =
      ReadReleaseSearch(SearchAnswer(releases));
  // An unreadable answer gives no releases and so no albums. Each table row expects at least one,
  // so broken JSON in a row fails instead of passing unnoticed.
  return hits ? *hits : std::vector<MusicBrainzRelease>();
}

// "Album title|id of its representative|year" per album, in order.
QStringList AlbumLines(const MusicBrainzAlbumGroups& groups) {
  QStringList lines;
  for (const MusicBrainzAlbum& album : groups.Albums()) {
    lines.append(album.release.title + u'|' + album.release.id + u'|' +
                 album.release.year);
  }
  return lines;
}

// Members shared by the editions below, without the enclosing braces. The group's first release
// date is why the rows built on it expect 1973 whichever edition is chosen.
const char kDarkSide[] =
    R"("release-group":{"id":"f5093c06-23e3-404f-aeaa-40f72885ee3a",
       "primary-type":"Album","secondary-types":[],
       "first-release-date":"1973-03-01"},
       "title":"The Dark Side of the Moon")";

struct GroupCase {
  std::string name;
  QByteArray releases;  // the entries of a release search answer
  // Lines in the form AlbumLines writes, so the order of the albums is compared too.
  QStringList albums;
};

class MusicBrainzAlbumGroupsTest : public ::testing::TestWithParam<GroupCase> {
};

TEST_P(MusicBrainzAlbumGroupsTest, OneAlbumPerGroupThroughItsBestEdition) {
  MusicBrainzAlbumGroups groups;
  // The references are not const so that each release can be moved into Add; the temporary vector
  // lives until the loop ends.
  for (MusicBrainzRelease& release : Read(GetParam().releases)) {
    groups.Add(std::move(release));
  }
  EXPECT_EQ(AlbumLines(groups), GetParam().albums);
}

// A null status or date leaves the member out of the JSON altogether, as for an edition whose
// status or date is not known. The media text is inserted as it stands and may hold several
// objects separated by commas.
QByteArray DarkSide(const char* id, const char* status, const char* date,
                    const char* media) {
  QByteArray out = QByteArray("{\"id\":\"") + id + "\"," + kDarkSide;
  if (status) out += QByteArray(",\"status\":\"") + status + "\"";
  if (date) out += QByteArray(",\"date\":\"") + date + "\"";
  return out + ",\"media\":[" + media + "]}";
}

const char kCd[] = R"({"format":"CD","track-count":10})";
// Two discs with 5 tracks each, so the total equals that of the single CD and the track count
// gives neither an advantage.
const char kVinyl[] = R"({"format":"12\" Vinyl","track-count":5},
                         {"format":"12\" Vinyl","track-count":5})";

// In the first row the bootleg and the promotion drop out, the 1973 vinyl loses for not being a
// CD, and 1979 is the earliest of the official CDs left. Date decides late: an official 1993
// edition beats a 1974 one without status, and a plain CD of 2011 beats a CD with DVD of 2003. An
// album keeps the place of its first edition even when a later one represents it, as w2 does for
// w1. Meddle shows the year 1971 from its vinyl although the 1984 CD represents it.
INSTANTIATE_TEST_SUITE_P(
    Table, MusicBrainzAlbumGroupsTest,
    ::testing::Values(
        GroupCase{"EditionsAreOneAlbumEarliestOfficialCd",
                  DarkSide("r2011", "Official", "2011-09-26", kCd) + "," +
                      DarkSide("r1973", "Official", "1973-03-01", kVinyl) +
                      "," + DarkSide("r1990", "Bootleg", "1990", kCd) + "," +
                      DarkSide("r1984", "Official", "1984", kCd) + "," +
                      DarkSide("r1983", "Promotion", "1983", kCd) + "," +
                      DarkSide("r1979", "Official", "1979-06", kCd),
                  {u"The Dark Side of the Moon|r1979|1973"_s}},
        GroupCase{"CompleteTrackListBeforeEarlier",
                  DarkSide("r1979", "Official", "1979",
                           R"({"format":"CD","track-count":0})") +
                      "," + DarkSide("r1984", "Official", "1984", kCd),
                  {u"The Dark Side of the Moon|r1984|1973"_s}},
        GroupCase{"NoStatusWhenNoOfficialOne",
                  DarkSide("rboot", "Bootleg", "1975", kCd) + "," +
                      DarkSide("rnone", nullptr, "1980", kCd),
                  {u"The Dark Side of the Moon|rnone|1973"_s}},
        GroupCase{"OfficialBeforeNoStatus",
                  DarkSide("rnone", nullptr, "1974", kCd) + "," +
                      DarkSide("roff", "Official", "1993", kCd),
                  {u"The Dark Side of the Moon|roff|1973"_s}},
        GroupCase{"OtherMediaWhenNoCd",
                  DarkSide("rcass", "Official", "1975",
                           R"({"format":"Cassette","track-count":10})") +
                      "," + DarkSide("rvinyl", "Official", "1973", kVinyl),
                  {u"The Dark Side of the Moon|rvinyl|1973"_s}},
        GroupCase{
            "DigitalCountsAsCd",
            DarkSide("rvinyl", "Official", "1973", kVinyl) + "," +
                DarkSide("rdigital", "Official", "2016",
                         R"({"format":"Digital Media","track-count":10})"),
            {u"The Dark Side of the Moon|rdigital|1973"_s}},
        GroupCase{"CdWithDvdAfterPlainCd",
                  DarkSide("rdvd", "Official", "2003",
                           R"({"format":"CD","track-count":10},
                              {"format":"DVD-Video","track-count":4})") +
                      "," + DarkSide("rcd", "Official", "2011", kCd),
                  {u"The Dark Side of the Moon|rcd|1973"_s}},
        GroupCase{"MissingDateLast",
                  DarkSide("rnodate", "Official", nullptr, kCd) + "," +
                      DarkSide("r2023", "Official", "2023-03-24", kCd),
                  {u"The Dark Side of the Moon|r2023|1973"_s}},
        GroupCase{"EqualRanksKeepTheFirstSeen",
                  DarkSide("ruk", "Official", "1984", kCd) + "," +
                      DarkSide("rjp", "Official", "1984", kCd),
                  {u"The Dark Side of the Moon|ruk|1973"_s}},
        GroupCase{
            "GroupsInOrderOfFirstAppearance",
            R"({"id":"w1","title":"Wish You Were Here","status":"Official",
                "date":"1975-09-12","release-group":{"id":"7c3218d7-75e0-4e8c-971f-f097b6c308c5",
                "primary-type":"Album","first-release-date":"1975-09-12"},
                "media":[{"format":"12\" Vinyl","track-count":5}]},)" +
                DarkSide("d1", "Official", "1984", kCd) +
                R"(,{"id":"w2","title":"Wish You Were Here","status":"Official",
                "date":"1985","release-group":{"id":"7c3218d7-75e0-4e8c-971f-f097b6c308c5",
                "primary-type":"Album","first-release-date":"1975-09-12"},
                "media":[{"format":"CD","track-count":5}]})",
            {u"Wish You Were Here|w2|1975"_s,
             u"The Dark Side of the Moon|d1|1973"_s}},
        GroupCase{
            "CompilationsLiveAndSoundtracksAreAlbums",
            R"({"id":"c1","title":"Echoes: The Best of Pink Floyd","status":"Official",
                "date":"2001-11-05","release-group":{"id":"4e6f9bd8-2d3b-3b0e-9a3b-0e6f0d0c1a11",
                "primary-type":"Album","secondary-types":["Compilation"]},
                "media":[{"format":"CD","track-count":13},{"format":"CD","track-count":13}]},
               {"id":"p1","title":"Pulse","status":"Official","date":"1995-05-29",
                "release-group":{"id":"0e3c3e7a-0f2b-3c43-8f4e-1a2b3c4d5e6f",
                "primary-type":"Album","secondary-types":["Live"]},
                "media":[{"format":"CD","track-count":12}]},
               {"id":"s1","title":"Learning to Fly","status":"Official","date":"1987",
                "release-group":{"id":"1a2b3c4d-0f2b-3c43-8f4e-1a2b3c4d5e6f",
                "primary-type":"Single"},
                "media":[{"format":"7\" Vinyl","track-count":2}]})",
            {u"Echoes: The Best of Pink Floyd|c1|2001"_s, u"Pulse|p1|1995"_s}},
        GroupCase{"WithoutGroupIdEachReleaseStandsAlone",
                  R"({"id":"a","title":"Ummagumma","date":"1969","media":[]},
               {"id":"b","title":"Ummagumma","date":"1987","media":[]})",
                  {u"Ummagumma|a|1969"_s, u"Ummagumma|b|1987"_s}},
        GroupCase{
            "YearOfEarliestEditionWhenGroupHasNone",
            R"({"id":"late","title":"Meddle","status":"Official","date":"1984",
                "release-group":{"id":"7a2e9f0d-1c2b-3a4d-5e6f-708192a3b4c5","primary-type":"Album"},
                "media":[{"format":"CD","track-count":6}]},
               {"id":"early","title":"Meddle","status":"Official","date":"1971-10-30",
                "release-group":{"id":"7a2e9f0d-1c2b-3a4d-5e6f-708192a3b4c5","primary-type":"Album"},
                "media":[{"format":"12\" Vinyl","track-count":6}]})",
            {u"Meddle|late|1971"_s}}),
    testing::CaseName());

// Walks one group through the possible answers of Add. The edition dated 1999 displaces the one
// from 2001; adding the older choice again gives kOther and leaves the 1999 edition in place.
TEST(MusicBrainzAlbumGroupsTest, SaysWhatBecameOfAnEdition) {
  MusicBrainzAlbumGroups groups;
  MusicBrainzRelease single;
  single.id = u"s"_s;
  single.group_id = u"g"_s;
  single.group_type = u"Single"_s;
  EXPECT_EQ(groups.Add(single), EditionAdded::kNotAlbum);
  EXPECT_FALSE(groups.Has(single));
  MusicBrainzRelease album = single;
  album.group_type = u"Album"_s;
  album.date = u"2001"_s;
  // Starts at a value that no first album can have, so the 0 expected below must have been written
  // by Add.
  size_t index = 9;
  EXPECT_EQ(groups.Add(album, &index), EditionAdded::kNewAlbum);
  EXPECT_EQ(index, 0u);
  // The same release that Has denied before: its type is still Single, but its ids are now those
  // of a kept album, and they decide.
  EXPECT_TRUE(groups.Has(single));
  MusicBrainzRelease earlier = album;
  earlier.id = u"e"_s;
  earlier.date = u"1999"_s;
  EXPECT_EQ(groups.Add(earlier), EditionAdded::kRepresentative);
  EXPECT_EQ(groups.Add(album), EditionAdded::kOther);
  EXPECT_EQ(groups.Albums()[0].release.id, u"e"_s);
}

// A group that exists only as bootlegs or promotions is no album of the
// discography; an edition the service gives no status is.
TEST(MusicBrainzAlbumGroupsTest, KeepsNoBootlegPromotionOrPseudoRelease) {
  for (const QString& status :
       {u"Bootleg"_s, u"Promotion"_s, u"Pseudo-Release"_s}) {
    MusicBrainzAlbumGroups groups;
    MusicBrainzRelease edition;
    edition.id = u"b"_s;
    edition.group_id = u"g"_s;
    edition.group_type = u"Album"_s;
    edition.status = status;
    // The status is streamed into the message because the loop runs one check for three values,
    // and a failure would not otherwise tell which.
    EXPECT_EQ(groups.Add(edition), EditionAdded::kNotAlbum)
        << status.toStdString();
    EXPECT_TRUE(groups.Albums().empty()) << status.toStdString();
    MusicBrainzRelease unknown = edition;
    unknown.id = u"u"_s;
    unknown.status.clear();
    // Reported as a new album, not as a new representative: the refused edition left no trace of
    // its group, although both share the id "g".
    EXPECT_EQ(groups.Add(unknown), EditionAdded::kNewAlbum);
    ASSERT_EQ(groups.Albums().size(), 1u);
    EXPECT_EQ(groups.Albums()[0].release.id, u"u"_s);
  }
}

}  // namespace
}  // namespace albumhound

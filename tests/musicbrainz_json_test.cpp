#include "search/musicbrainz_json.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

// The tracks as "number title time" lines, for one comparison.
QStringList TrackLines(const MusicBrainzRelease& release) {
  QStringList lines;
  int n = 0;
  for (const MusicBrainzTrack& t : release.tracks) {
    lines.append(QString::number(++n) + u' ' + t.title + u'|' + t.time);
  }
  return lines;
}

struct ReleaseCase {
  std::string name;
  QByteArray json;
  bool whole;  // read as an album at all
  QString title;
  QString year;
  QString total_time;
  QString genre;
  QStringList tracks;
};

class ReadReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReadReleaseTest, MapsTheShape) {
  const ReleaseCase& c = GetParam();
  const std::optional<MusicBrainzRelease> release = ReadRelease(c.json);
  ASSERT_EQ(release.has_value(), c.whole);
  if (!release) return;
  EXPECT_EQ(release->title, c.title);
  EXPECT_EQ(release->year, c.year);
  EXPECT_EQ(release->total_time, c.total_time);
  EXPECT_EQ(release->genre, c.genre);
  EXPECT_EQ(TrackLines(*release), c.tracks);
}

const char kOneTrack[] =
    R"("media":[{"tracks":[{"title":"T","length":245000}]}])";

QByteArray WithTrack(const char* head) {
  return QByteArray("{") + head + "," + kOneTrack + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadReleaseTest,
    ::testing::Values(
        ReleaseCase{"SeveralMediaNumberedAcross",
                    R"({"title":"The Wall","date":"1979-11-30",
          "media":[{"position":1,"tracks":[
                     {"position":1,"number":"A1","title":"In the Flesh?","length":196000},
                     {"position":2,"number":"A2","title":"The Thin Ice","length":147000}]},
                   {"position":2,"tracks":[
                     {"position":1,"number":"1","title":"Hey You","length":280000}]}]})",
                    true,
                    u"The Wall"_s,
                    u"1979"_s,
                    u"10:23"_s,
                    QString(),
                    {u"1 In the Flesh?|3:16"_s, u"2 The Thin Ice|2:27"_s,
                     u"3 Hey You|4:40"_s}},
        ReleaseCase{"OverAnHourInMinutes",
                    R"({"title":"Long","media":[{"tracks":[
          {"title":"A","length":2200000},{"title":"B","length":2185000}]}]})",
                    true,
                    u"Long"_s,
                    QString(),
                    u"73:05"_s,
                    QString(),
                    {u"1 A|36:40"_s, u"2 B|36:25"_s}},
        ReleaseCase{
            "NullAndMissingLengths",
            R"({"title":"M","media":[{"tracks":[
          {"title":"A","length":null},{"title":"B"},
          {"title":"C","length":"300000"},{"title":"D","length":-5},
          {"title":"E","length":61499}]}]})",
            true,
            u"M"_s,
            QString(),
            u"1:01"_s,
            QString(),
            {u"1 A|"_s, u"2 B|"_s, u"3 C|"_s, u"4 D|"_s, u"5 E|1:01"_s}},
        ReleaseCase{
            "NoKnownLengthNoTotal",
            R"({"title":"U","media":[{"tracks":[{"title":"A","length":null}]}]})",
            true,
            u"U"_s,
            QString(),
            QString(),
            QString(),
            {u"1 A|"_s}},
        ReleaseCase{"RecordingFillsGaps",
                    R"({"title":"R","media":[{"tracks":[
          {"title":null,"length":null,"recording":{"title":"Rec","length":120400}}]}]})",
                    true,
                    u"R"_s,
                    QString(),
                    u"2:00"_s,
                    QString(),
                    {u"1 Rec|2:00"_s}},
        ReleaseCase{"TotalAddsShownSeconds",
                    R"({"title":"S","media":[{"tracks":[
          {"title":"A","length":1500},{"title":"B","length":1500}]}]})",
                    true,
                    u"S"_s,
                    QString(),
                    u"0:04"_s,
                    QString(),
                    {u"1 A|0:02"_s, u"2 B|0:02"_s}},
        ReleaseCase{
            "YearFromGroupWhenDateMissing",
            WithTrack(
                R"("title":"A","release-group":{"first-release-date":"1977-01-23"})"),
            true,
            u"A"_s,
            u"1977"_s,
            u"4:05"_s,
            QString(),
            {u"1 T|4:05"_s}},
        ReleaseCase{
            "YearFromGroupWhenDateEmpty",
            WithTrack(
                R"("title":"A","date":"","release-group":{"first-release-date":"1977"})"),
            true,
            u"A"_s,
            u"1977"_s,
            u"4:05"_s,
            QString(),
            {u"1 T|4:05"_s}},
        ReleaseCase{
            "NoYearAnywhere",
            WithTrack(
                R"("title":"A","date":null,"release-group":{"first-release-date":"19"})"),
            true,
            u"A"_s,
            QString(),
            u"4:05"_s,
            QString(),
            {u"1 T|4:05"_s}},
        ReleaseCase{"DateNotDigits",
                    WithTrack(R"("title":"A","date":"??-1999")"),
                    true,
                    u"A"_s,
                    QString(),
                    u"4:05"_s,
                    QString(),
                    {u"1 T|4:05"_s}},
        ReleaseCase{
            "MostCountedGenreFirstOfEqual",
            WithTrack(R"("title":"G","genres":[{"name":"rock","count":3},
          {"name":"prog","count":7},{"name":"art","count":7},{"name":"","count":99}],
          "release-group":{"genres":[{"name":"pop","count":50}]})"),
            true,
            u"G"_s,
            QString(),
            u"4:05"_s,
            u"prog"_s,
            {u"1 T|4:05"_s}},
        ReleaseCase{"GenreOfGroupWhenReleaseHasNone",
                    WithTrack(R"("title":"G","genres":[],
          "release-group":{"genres":[{"name":"pop","count":1},{"name":"jazz","count":"9"}]})"),
                    true,
                    u"G"_s,
                    QString(),
                    u"4:05"_s,
                    u"pop"_s,
                    {u"1 T|4:05"_s}},
        ReleaseCase{"WrongTypesReadEmpty",
                    WithTrack(R"("title":42,"date":1999,"genres":"rock",
          "release-group":[1,2])"),
                    true,
                    QString(),
                    QString(),
                    u"4:05"_s,
                    QString(),
                    {u"1 T|4:05"_s}},
        ReleaseCase{
            "ControlCharactersBecomeBlanks",
            R"({"title":"A\u0000B\r\nC","media":[{"tracks":[{"title":"x\ty"}]}]})",
            true,
            u"A B  C"_s,
            QString(),
            QString(),
            QString(),
            {u"1 x y|"_s}},
        ReleaseCase{"ReissueShowsTheGroupsFirstYear",
                    R"({"title":"Power, Corruption & Lies","status":"Official",
          "date":"2006-03-06","country":"GB",
          "release-group":{"id":"0a5cc0a6-d2f6-3a4a-8a0f-8a1f9c0b6a51",
            "primary-type":"Album","secondary-types":[],
            "first-release-date":"1983-05-02"},
          "media":[{"position":1,"format":"CD","track-count":1,"tracks":[
            {"position":1,"number":"1","title":"Age of Consent","length":315000,
             "recording":{"id":"0b7c7e7a-3b1e-4c31-9c8f-1d1f9e1b2a01",
               "title":"Age of Consent","length":315000,"video":false}}]}]})",
                    true,
                    u"Power, Corruption & Lies"_s,
                    u"1983"_s,
                    u"5:15"_s,
                    QString(),
                    {u"1 Age of Consent|5:15"_s}},
        ReleaseCase{"VideoTracksLeftOutNumberingAcrossDiscs",
                    R"j({"title":"Wish You Were Here","date":"2011-09-26",
          "release-group":{"primary-type":"Album","first-release-date":"1975-09-12"},
          "media":[
           {"position":1,"format":"CD","track-count":2,"tracks":[
            {"position":1,"number":"1","title":"Shine On You Crazy Diamond (Parts I-V)",
             "length":811000,"recording":{"title":"Shine On","video":false}},
            {"position":2,"number":"2","title":"Welcome to the Machine",
             "length":451000,"recording":{"title":"Welcome","video":null}}]},
           {"position":2,"format":"DVD-Video","track-count":1,"tracks":[
            {"position":1,"number":"1","title":"Shine On (Live at Wembley)",
             "length":1200000,"recording":{"title":"Shine On","video":true}}]},
           {"position":3,"format":"CD","track-count":1,"tracks":[
            {"position":1,"number":"1","title":"Have a Cigar (Alternative Version)",
             "length":327000,"recording":{"title":"Have a Cigar"}}]}]})j",
                    true,
                    u"Wish You Were Here"_s,
                    u"1975"_s,
                    u"26:29"_s,
                    QString(),
                    {u"1 Shine On You Crazy Diamond (Parts I-V)|13:31"_s,
                     u"2 Welcome to the Machine|7:31"_s,
                     u"3 Have a Cigar (Alternative Version)|5:27"_s}},
        ReleaseCase{"DataTracksAreNotAudioTracks",
                    R"({"title":"OK Computer","date":"1997-05-21",
          "media":[{"position":1,"format":"Enhanced CD","track-count":1,
            "tracks":[{"position":1,"number":"1","title":"Airbag","length":284000}],
            "data-tracks":[{"position":2,"number":"2","title":"[data track]",
              "length":10000,"recording":{"title":"[data track]"}}]}]})",
                    true,
                    u"OK Computer"_s,
                    u"1997"_s,
                    u"4:44"_s,
                    QString(),
                    {u"1 Airbag|4:44"_s}},
        // Were left out: a group may have no edition with tracks.
        ReleaseCase{"NoTracksReadsWithoutTracks",
                    R"({"title":"A","date":"1969","media":[{"format":"CD",
          "track-count":0,"tracks":[]}],"genres":[{"name":"rock","count":1}]})",
                    true,
                    u"A"_s,
                    u"1969"_s,
                    QString(),
                    u"rock"_s,
                    {}},
        ReleaseCase{"NoMediaReadsWithoutTracks",
                    R"({"title":"A"})",
                    true,
                    u"A"_s,
                    QString(),
                    QString(),
                    QString(),
                    {}},
        ReleaseCase{"MediaNotAList",
                    R"({"title":"A","media":{"tracks":[]}})",
                    false,
                    {},
                    {},
                    {},
                    {},
                    {}},
        ReleaseCase{"MediumNotAnObject",
                    R"({"title":"A","media":[{"tracks":[{"title":"T"}]},7]})",
                    false,
                    {},
                    {},
                    {},
                    {},
                    {}},
        ReleaseCase{
            "TracksNotAList",
            R"({"title":"A","media":[{"tracks":[{"title":"T"}]},{"tracks":"x"}]})",
            false,
            {},
            {},
            {},
            {},
            {}},
        ReleaseCase{
            "TrackNotAnObject",
            R"({"title":"A","media":[{"tracks":[{"title":"T"},null]}]})",
            false,
            {},
            {},
            {},
            {},
            {}},
        ReleaseCase{"NotJson", "<html>busy</html>", false, {}, {}, {}, {}, {}},
        ReleaseCase{
            "TopLevelArray", "[{\"title\":\"A\"}]", false, {}, {}, {}, {}, {}},
        ReleaseCase{"RawZeroByteOutsideText",
                    QByteArray("\0{\"title\":\"A\",\"media\":[{\"tracks\":[{"
                               "\"title\":\"T\"}]}]}",
                               51),
                    false,
                    {},
                    {},
                    {},
                    {},
                    {}},
        ReleaseCase{"RawZeroByteInText",
                    QByteArray("{\"title\":\"A\0B\",\"media\":[{\"tracks\":"
                               "[{\"title\":\"T\"}]}]}",
                               52),
                    true,
                    u"A B"_s,
                    {},
                    {},
                    {},
                    {u"1 T|"_s}},
        ReleaseCase{"CutShort",
                    R"({"title":"A","media":[{"tracks":[{"tit)",
                    false,
                    {},
                    {},
                    {},
                    {},
                    {}},
        ReleaseCase{"Empty", "", false, {}, {}, {}, {}, {}}),
    testing::CaseName());

QByteArray ManyTracks(int count) {
  QByteArray json = R"({"title":"Big","media":[{"tracks":[)";
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    json += R"({"title":"t","length":1000})";
  }
  return json + "]}]}";
}

TEST(ReadReleaseHostileTest, TooManyTracksIsNoAlbum) {
  ASSERT_TRUE(ReadRelease(ManyTracks(kMaxReleaseTracks)).has_value());
  EXPECT_EQ(ReadRelease(ManyTracks(kMaxReleaseTracks))->tracks.size(),
            size_t(kMaxReleaseTracks));
  EXPECT_FALSE(ReadRelease(ManyTracks(kMaxReleaseTracks + 1)).has_value());
}

TEST(ReadReleaseHostileTest, DeepNestingIsRefused) {
  const QByteArray deep = "{\"title\":\"A\",\"x\":" + QByteArray(100000, '[') +
                          QByteArray(100000, ']') + "}";
  EXPECT_FALSE(ReadRelease(deep).has_value());
  EXPECT_FALSE(ReadArtistSearch("{\"artists\":" + QByteArray(5000, '[')));
}

TEST(ReadReleaseHostileTest, HugeNumbersAreUnknownLengths) {
  const std::optional<MusicBrainzRelease> release = ReadRelease(
      R"({"title":"A","media":[{"tracks":[{"title":"a","length":1e300},
         {"title":"b","length":360000001}]}]})");
  ASSERT_TRUE(release);
  EXPECT_EQ(release->tracks[0].time, QString());
  EXPECT_EQ(release->tracks[1].time, QString());
  EXPECT_EQ(release->total_time, QString());
}

TEST(ReadReleaseTest, CreditedArtistsWithJoinPhrases) {
  const std::optional<MusicBrainzRelease> release = ReadRelease(
      R"({"title":"Duet","artist-credit":[
          {"name":"Queen","joinphrase":" & "},
          {"artist":{"name":"David Bowie"},"joinphrase":""}],)" +
      QByteArray(kOneTrack) + "}");
  ASSERT_TRUE(release);
  EXPECT_EQ(release->artist, u"Queen & David Bowie"_s);
}

TEST(ReadArtistSearchTest, HitsWithIdAndName) {
  const auto hits = ReadArtistSearch(R"({"count":4,"offset":0,"artists":[
      {"id":"a1","name":"Pink Floyd","sort-name":"Pink Floyd","score":100},
      {"id":"a2","name":" The Pink Panthers ","score":"50"},
      {"id":"a3","score":40},
      {"name":"No Id","score":30},
      "junk",
      {"id":"a4","name":"Pinkish","score":-3}]})");
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 3u);
  EXPECT_EQ((*hits)[0].name, u"Pink Floyd"_s);
  EXPECT_EQ((*hits)[0].score, 100);
  EXPECT_EQ((*hits)[1].name, u"The Pink Panthers"_s);
  EXPECT_EQ((*hits)[1].score, 0);
  EXPECT_EQ((*hits)[2].id, u"a4"_s);
  EXPECT_EQ((*hits)[2].score, 0);
}

TEST(ReadArtistSearchTest, SortNameDisambiguationAndAliases) {
  const auto hits = ReadArtistSearch(R"({"count":2,"offset":0,"artists":[
      {"id":"87c5dedd-371d-4a53-9f7f-80522fb7f3cb","type":"Person",
       "score":100,"name":"Björk","sort-name":"Björk",
       "country":"IS","disambiguation":"",
       "aliases":[{"sort-name":"Gudmundsdottir, Bjork","name":"Bjork Gudmundsdottir",
                   "locale":null,"type":"Legal name","primary":null},
                  {"sort-name":"Bjork","name":"Bjork","type":null},
                  {"name":"Bjork"}, 7]},
      {"id":"f8e2a5d1-3c3b-4e79-b2b1-4a1f0a7a9c11","score":62,"name":"Fred",
       "sort-name":"Fred","disambiguation":"US barbershop quartet"}]})");
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 2u);
  EXPECT_EQ((*hits)[0].sort_name, u"Björk"_s);
  EXPECT_EQ((*hits)[0].disambiguation, QString());
  EXPECT_EQ((*hits)[0].aliases,
            (QStringList{u"Bjork Gudmundsdottir"_s, u"Gudmundsdottir, Bjork"_s,
                         u"Bjork"_s}));
  EXPECT_EQ((*hits)[1].disambiguation, u"US barbershop quartet"_s);
  EXPECT_TRUE((*hits)[1].aliases.isEmpty());
}

TEST(ReadArtistSearchTest, NotTheExpectedObject) {
  EXPECT_FALSE(ReadArtistSearch(R"({"count":0})"));
  EXPECT_FALSE(ReadArtistSearch(R"({"artists":{}})"));
  EXPECT_FALSE(ReadArtistSearch(R"("artists")"));
  EXPECT_FALSE(ReadArtistSearch("null"));
  ASSERT_TRUE(ReadArtistSearch(R"({"artists":[]})"));
  EXPECT_TRUE(ReadArtistSearch(R"({"artists":[]})")->empty());
}

TEST(ReadArtistSearchTest, AtMostOnePageOfHits) {
  QByteArray json = R"({"artists":[)";
  for (int i = 0; i < 10000; ++i) {
    if (i) json += ',';
    json += R"({"id":"x","name":"n"})";
  }
  json += "]}";
  const auto hits = ReadArtistSearch(json);
  ASSERT_TRUE(hits);
  EXPECT_EQ(hits->size(), size_t(kMusicBrainzPageSize));
}

TEST(ReadArtistReleasesTest, CountsEveryEntryAndKeepsWhatReads) {
  const auto page = ReadArtistReleases(R"({"release-count":107,
      "release-offset":100,"releases":[
      {"id":"r1","title":"Good","media":[{"tracks":[{"title":"a","length":1000}]}]},
      {"id":"r2","title":"No tracks","media":[]},
      42,
      {"id":"r3","title":"Half","media":[{"tracks":[{"title":"a"},"b"]}]},
      {"id":"r4","title":"Also good","media":[{"tracks":[{"title":"z"}]}]}]})");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->release_count, 107);
  EXPECT_EQ(page->offset, 100);
  EXPECT_EQ(page->returned, 5);
  // One without tracks reads: its group may have no edition with them.
  ASSERT_EQ(page->releases.size(), 3u);
  EXPECT_EQ(page->releases[0].title, u"Good"_s);
  EXPECT_EQ(page->releases[1].title, u"No tracks"_s);
  EXPECT_TRUE(page->releases[1].tracks.empty());
  EXPECT_EQ(page->releases[2].title, u"Also good"_s);
}

TEST(ReadArtistReleasesTest, MissingCountIsWhatThePageShows) {
  const auto page = ReadArtistReleases(
      R"({"release-offset":200,"releases":[{"title":"a"},{"title":"b"}]})");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->returned, 2);
  EXPECT_EQ(page->release_count, 202);
  // Neither has tracks; both read, without them.
  ASSERT_EQ(page->releases.size(), 2u);
  EXPECT_TRUE(page->releases[0].tracks.empty());
  EXPECT_EQ(page->releases[1].title, u"b"_s);
}

TEST(ReadArtistReleasesTest, HugeOffsetKeepsTheCountInRange) {
  // The count the page implies does not fit an int past its offset.
  for (const char* offset : {"2147483647", "1e30", "2147483600"}) {
    SCOPED_TRACE(offset);
    const auto page = ReadArtistReleases(
        QByteArray(R"({"release-count":1,"release-offset":)") + offset +
        R"(,"releases":[{"title":"a"},{"title":"b"}]})");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->returned, 2);
    EXPECT_GE(page->offset, 0);
    EXPECT_GE(qint64(page->release_count) - page->offset, 2);
  }
}

TEST(ReadArtistReleasesTest, NotTheExpectedObject) {
  EXPECT_FALSE(ReadArtistReleases(R"({"release-count":3})"));
  EXPECT_FALSE(ReadArtistReleases(R"({"releases":"none"})"));
  EXPECT_FALSE(ReadArtistReleases("<html></html>"));
}

TEST(ReadReleaseSearchTest, GroupStatusDateAndMediaOfHits) {
  const auto hits = ReadReleaseSearch(R"({"count":2,"offset":0,"releases":[
      {"id":"b84ee12a-09ef-421b-82de-0441a926375b","score":100,
       "title":"The Dark Side of the Moon","status":"Official",
       "date":"1984","country":"GB",
       "release-group":{"id":"f5093c06-23e3-404f-aeaa-40f72885ee3a",
         "type-id":"f529b476-6e62-324f-b0aa-1f3e33d313fc",
         "primary-type":"Album","secondary-types":[]},
       "track-count":10,
       "media":[{"format":"CD","disc-count":1,"track-count":10}]},
      {"id":"3f3c1f0a-5f6c-4e1c-8f3e-6c1b5a2d9e10","score":90,
       "title":"The Dark Side of the Moon","date":"1973-03-01",
       "release-group":{"id":"f5093c06-23e3-404f-aeaa-40f72885ee3a",
         "primary-type":"Album","first-release-date":"1973-03-01"},
       "media":[{"format":"12\" Vinyl","track-count":5},
                {"format":"12\" Vinyl","track-count":5}]}]})");
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 2u);
  const MusicBrainzRelease& cd = (*hits)[0];
  EXPECT_EQ(cd.status, u"Official"_s);
  EXPECT_EQ(cd.date, u"1984"_s);
  EXPECT_EQ(cd.group_id, u"f5093c06-23e3-404f-aeaa-40f72885ee3a"_s);
  EXPECT_EQ(cd.group_type, u"Album"_s);
  ASSERT_EQ(cd.media.size(), 1u);
  EXPECT_EQ(cd.media[0].format, u"CD"_s);
  EXPECT_EQ(cd.media[0].track_count, 10);
  EXPECT_EQ(cd.media[0].listed, -1);
  EXPECT_TRUE(cd.tracks.empty());
  const MusicBrainzRelease& vinyl = (*hits)[1];
  EXPECT_EQ(vinyl.status, QString());
  EXPECT_EQ(vinyl.year, u"1973"_s);
  ASSERT_EQ(vinyl.media.size(), 2u);
  EXPECT_EQ(vinyl.media[1].format, u"12\" Vinyl"_s);
}

TEST(ReadReleaseSearchTest, HeadsOfHits) {
  const auto hits = ReadReleaseSearch(R"j({"count":2,"releases":[
      {"id":"r1","title":"Echo","score":100,
       "artist-credit":[{"name":"Echo Twins","artist":{"id":"a","name":"E T"}}]},
      {"title":"No id"},
      {"id":"r2","title":"Echo (Live)","score":80}]})j");
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 2u);
  EXPECT_EQ((*hits)[0].artist, u"Echo Twins"_s);
  EXPECT_EQ((*hits)[0].score, 100);
  EXPECT_EQ((*hits)[1].id, u"r2"_s);
  EXPECT_EQ((*hits)[1].artist, QString());
  EXPECT_FALSE(ReadReleaseSearch(R"({"count":2})"));
}

struct TimeCase {
  std::string name;
  qint64 ms;
  QString text;
};

class MillisecondsTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(MillisecondsTextTest, MinutesAndTwoDigitSeconds) {
  EXPECT_EQ(MillisecondsText(GetParam().ms), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MillisecondsTextTest,
    ::testing::Values(TimeCase{"Zero", 0, u"0:00"_s},
                      TimeCase{"RoundsDown", 245499, u"4:05"_s},
                      TimeCase{"RoundsUp", 245500, u"4:06"_s},
                      TimeCase{"ToNextMinute", 59500, u"1:00"_s},
                      TimeCase{"OverAnHour", 4385000, u"73:05"_s},
                      TimeCase{"Negative", -1, QString()}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

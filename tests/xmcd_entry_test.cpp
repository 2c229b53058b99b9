/*
 * Runs tables of raw bytes through ReadXmcdEntry and ReadCddbAnswer and compares the parsed
 * results. For a disc entry, the text built by Entry is parsed and then flattened by Lines, so
 * that one list comparison covers the disc fields, the number and order of tracks and their times.
 * For a server reply, the test stops at the split into code, message, entry bytes and
 * completeness; those bytes are not parsed further. The two suites are independent of each other
 * and keep no state between cases.
 */
#include "search/xmcd_entry.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

// "artist|title|year|genre|total" and a "title|time" line per track.
QStringList Lines(const XmcdEntry& e) {
  // Empty fields keep their separators, so a missing year and genre show as "A|B|||0:28" and a
  // value cannot slip unnoticed into its neighbour's place.
  QStringList out{
      QStringList{e.artist, e.title, e.year, e.genre, e.total_time}.join(u'|')};
  // A track without a time still ends in the bar: "a|" means title "a" and no time.
  for (const XmcdTrack& t : e.tracks) out.append(t.title + u'|' + t.time);
  return out;
}

// An entry with the frame offsets and disc length of `toc`, then `keys`.
QByteArray Entry(const QByteArray& toc, const QByteArray& keys) {
  // `toc` must end in a newline, or the "#" line after it would be glued to the disc length. The
  // lines added here end in a bare \n even when a case passes \r\n, so such a case mixes both
  // endings.
  return "# xmcd\n#\n# Track frame offsets:\n" + toc + "#\n" + keys;
}

struct XmcdCase {
  std::string name;
  // Bytes rather than a QString, so that Latin-1, UTF-8 and line endings reach the reader
  // undecoded.
  QByteArray text;
  QStringList lines;  // empty: not an entry
};

class XmcdEntryTest : public ::testing::TestWithParam<XmcdCase> {};

TEST_P(XmcdEntryTest, ReadsTheEntry) {
  const std::optional<XmcdEntry> entry = ReadXmcdEntry(GetParam().text);
  // An empty list cannot stand for a parsed entry, because Lines gives at least the disc line.
  if (GetParam().lines.isEmpty()) {
    EXPECT_FALSE(entry.has_value());
    return;
  }
  // ASSERT, not EXPECT: it leaves the test here, before an empty optional would be dereferenced
  // below.
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(Lines(*entry), GetParam().lines);
}

// Offsets count frames, 75 to the second, and the first track starts at 150, or 2 s. Track 1 lasts
// (18525 - 150) / 75 = 245 s, 4:05; track 2 lasts 23850 / 75 = 318 s, 5:18; the last runs to the
// disc's end, 867 - 565 = 302 s, 5:02. The total leaves out the 2 s lead: 865 s, 14:25.
const QByteArray kThreeTracks =
    "#\t150\n#\t18525\n#\t42375\n#\n# Disc length: 867 seconds\n";

// Repeated keys are joined with their blanks kept and before escapes are decoded: "one\" and
// "ntwo" become "one", a newline and "two". Only DTITLE is split at " / "; track titles keep
// theirs. One implausible offset or length drops all times, the total included, but keeps the
// titles. A gap in the numbering leaves an untitled track, so later titles stay beside their own
// times, yet TTITLE999 adds nothing. 4294967296 is 2^32, which would wrap to track 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Entries, XmcdEntryTest,
    ::testing::Values(
        XmcdCase{"plain",
                 Entry(kThreeTracks,
                       "DISCID=920b810c\nDTITLE=Catharsis / Imago\nDYEAR=2002\n"
                       "DGENRE=Metal\nTTITLE0=Prologue\nTTITLE1=Into the "
                       "Fire\nTTITLE2=Imago\nEXTD=\nPLAYORDER=\n"),
                 {u"Catharsis|Imago|2002|Metal|14:25"_s, u"Prologue|4:05"_s,
                  u"Into the Fire|5:18"_s, u"Imago|5:02"_s}},
        XmcdCase{"crlf_lines",
                 Entry("#\t150\r\n#\t750\r\n# Disc length: 30 seconds\r\n",
                       "DTITLE=A / B\r\nTTITLE0=x\r\nTTITLE1=y\r\n"),
                 {u"A|B|||0:28"_s, u"x|0:08"_s, u"y|0:20"_s}},
        XmcdCase{"repeated_keys_joined",
                 Entry(kThreeTracks,
                       "DTITLE=Simon & Garfunkel / Bridge Over Troubled\n"
                       "DTITLE= Water\nTTITLE0=El Condor \nTTITLE0=Pasa\n"
                       "TTITLE1=b\nTTITLE2=c\n"),
                 {u"Simon & Garfunkel|Bridge Over Troubled Water|||14:25"_s,
                  u"El Condor Pasa|4:05"_s, u"b|5:18"_s, u"c|5:02"_s}},
        XmcdCase{"escapes",
                 Entry(kThreeTracks,
                       "DTITLE=Back\\\\slash / Tab\\tbed\nTTITLE0=Two\\nlines\n"
                       "TTITLE1=keeps \\x\nTTITLE2=ends \\\n"),
                 {u"Back\\slash|Tab\tbed|||14:25"_s, u"Two\nlines|4:05"_s,
                  u"keeps \\x|5:18"_s, u"ends \\|5:02"_s}},
        XmcdCase{
            "escape_split_over_lines",
            Entry(kThreeTracks,
                  "DTITLE=A / B\nTTITLE0=one\\\nTTITLE0=ntwo\nTTITLE1=\n"
                  "TTITLE2=\n"),
            {u"A|B|||14:25"_s, u"one\ntwo|4:05"_s, u"|5:18"_s, u"|5:02"_s}},
        XmcdCase{"no_slash_names_both",
                 Entry("#\t150\n# Disc length: 62 seconds\n",
                       "DTITLE=Imago\nTTITLE0=Sol\n"),
                 {u"Imago|Imago|||1:00"_s, u"Sol|1:00"_s}},
        XmcdCase{
            "various_keeps_track_artists",
            Entry("#\t150\n#\t15900\n# Disc length: 422 seconds\n",
                  "DTITLE=Various / Night Songs\nDYEAR=\n"
                  "TTITLE0=Nightfall Trio / Dusk\n"
                  "TTITLE1=Moon Harbor / Low Tide\n"),
            {u"Various|Night Songs|||7:00"_s, u"Nightfall Trio / Dusk|3:30"_s,
             u"Moon Harbor / Low Tide|3:30"_s}},
        // The last offset lies beyond the disc's end: no time is believed.
        XmcdCase{"last_offset_past_disc_end",
                 Entry("#\t150\n#\t15150\n#\t30150\n# Disc length: 100 "
                       "seconds\n",
                       "DTITLE=A / B\nTTITLE0=a\nTTITLE1=b\nTTITLE2=c\n"),
                 {u"A|B|||"_s, u"a|"_s, u"b|"_s, u"c|"_s}},
        XmcdCase{"offsets_going_back",
                 Entry("#\t150\n#\t15150\n#\t9000\n# Disc length: 900 "
                       "seconds\n",
                       "DTITLE=A / B\nTTITLE0=a\nTTITLE1=b\nTTITLE2=c\n"),
                 {u"A|B|||"_s, u"a|"_s, u"b|"_s, u"c|"_s}},
        XmcdCase{"fewer_offsets_than_tracks",
                 Entry("#\t150\n#\t15150\n# Disc length: 900 seconds\n",
                       "DTITLE=A / B\nTTITLE0=a\nTTITLE1=b\nTTITLE2=c\n"),
                 {u"A|B|||"_s, u"a|"_s, u"b|"_s, u"c|"_s}},
        XmcdCase{"absurd_disc_length",
                 Entry("#\t150\n# Disc length: 99999999 seconds\n",
                       "DTITLE=A / B\nTTITLE0=a\n"),
                 {u"A|B|||"_s, u"a|"_s}},
        XmcdCase{"no_disc_length",
                 Entry("#\t150\n", "DTITLE=A / B\nTTITLE0=a\n"),
                 {u"A|B|||"_s, u"a|"_s}},
        XmcdCase{"missing_track_title_kept_in_place",
                 Entry(kThreeTracks, "DTITLE=A / B\nTTITLE0=a\nTTITLE2=c\n"),
                 {u"A|B|||14:25"_s, u"a|4:05"_s, u"|5:18"_s, u"c|5:02"_s}},
        XmcdCase{"huge_track_number_left_out",
                 Entry("#\t150\n# Disc length: 62 seconds\n",
                       "DTITLE=A / B\nTTITLE0=a\nTTITLE4294967296=x\n"
                       "TTITLE999=y\n"),
                 {u"A|B|||1:00"_s, u"a|1:00"_s}},
        XmcdCase{"latin1_entry",
                 Entry("#\t150\n# Disc length: 62 seconds\n",
                       "DTITLE=Bj\xf6rk / Homogenic\nTTITLE0=J\xf3ga\n"),
                 {u"Björk|Homogenic|||1:00"_s, u"Jóga|1:00"_s}},
        XmcdCase{
            "utf8_entry",
            Entry("#\t150\n# Disc length: 62 seconds\n",
                  "DTITLE=Bj\xc3\xb6rk / Homogenic\nTTITLE0=J\xc3\xb3ga\n"),
            {u"Björk|Homogenic|||1:00"_s, u"Jóga|1:00"_s}},
        XmcdCase{"no_dtitle", Entry(kThreeTracks, "TTITLE0=a\n"), {}},
        XmcdCase{"not_xmcd", "<html>Not found</html>", {}}),
    testing::CaseName());

struct CddbCase {
  std::string name;
  QByteArray body;
  // 0 when the body does not begin with a three-digit code, as for an HTML page, "2100 x" or an
  // empty body.
  int code;
  // The rest of the first line after the code and its blank, without the line ending.
  QString message;
  // Everything between the first line and the closing dot line, with its line endings as received.
  QByteArray entry;
  // True only once the line with a lone dot has been seen, so it is false for error replies too,
  // which carry no entry.
  bool complete;
};

class CddbAnswerTest : public ::testing::TestWithParam<CddbCase> {};

TEST_P(CddbAnswerTest, ReadsTheAnswer) {
  const CddbReadAnswer answer = ReadCddbAnswer(GetParam().body);
  EXPECT_EQ(answer.code, GetParam().code);
  // Qt compares null and empty strings as equal, so {} in a case accepts either; the same holds
  // for the entry bytes.
  EXPECT_EQ(answer.message, GetParam().message);
  EXPECT_EQ(answer.entry, GetParam().entry);
  // Tells a cut entry from a whole one, since the bytes received before the cut are still handed
  // over.
  EXPECT_EQ(answer.complete, GetParam().complete);
}

// The closing dot counts with \r\n or \n after it, but must be alone on its line: ".DTITLE=A"
// stays in the entry. In "entry_cut_short" the last line lacks even its line ending and is still
// kept.
INSTANTIATE_TEST_SUITE_P(
    Answers, CddbAnswerTest,
    ::testing::Values(
        CddbCase{"entry",
                 "210 rock 920b810c CD database entry follows (until "
                 "terminating `.')\r\nDTITLE=A / B\r\nTTITLE0=a\r\n.\r\n",
                 210,
                 u"rock 920b810c CD database entry follows (until "
                 "terminating `.')"_s,
                 "DTITLE=A / B\r\nTTITLE0=a\r\n", true},
        CddbCase{"entry_cut_short",
                 "210 rock 920b810c CD database entry follows\r\nDTITLE=A / "
                 "B\r\nTTITLE0=a",
                 210, u"rock 920b810c CD database entry follows"_s,
                 "DTITLE=A / B\r\nTTITLE0=a", false},
        CddbCase{"a_dot_inside_a_line_is_no_end",
                 "210 x\n.DTITLE=A\nDTITLE=A / B\n.\n", 210, u"x"_s,
                 ".DTITLE=A\nDTITLE=A / B\n", true},
        CddbCase{"not_found",
                 "401 No such CD entry in database.\r\n",
                 401,
                 u"No such CD entry in database."_s,
                 {},
                 false},
        CddbCase{"no_handshake",
                 "409 No handshake.\r\n",
                 409,
                 u"No handshake."_s,
                 {},
                 false},
        CddbCase{
            "html_page", "<html><body>404</body></html>", 0, {}, {}, false},
        CddbCase{"four_digits", "2100 x\r\n", 0, {}, {}, false},
        CddbCase{"empty", "", 0, {}, {}, false}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

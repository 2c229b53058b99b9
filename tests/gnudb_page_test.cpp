/*
 * Checks how a gnudb result page is turned into a count and a list of hits, and how any other page
 * is turned into a short notice text. Hit and Page build markup in the service's layout from a few
 * values, so that a case shows just what matters to it. ReadGnudbPage gives no value for a page
 * without the result heading, while a result page with no albums gives a count of 0. NoticeText
 * handles the pages of the first kind, and UnescapeHtml is tested by itself for its edge cases.
 */
#include "search/gnudb_page.h"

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

// A hit as "artist|title|category|discid|year|genre|total".
QStringList Lines(const GnudbPage& page) {
  QStringList out;
  for (const GnudbHit& h : page.hits) {
    // Empty fields are kept, so a missing year shows as two bars side by side: "5b0a7e02||Jazz".
    // The order is not that of the page, where the total time comes before the year.
    out.append(QStringList{h.artist, h.title, h.category, h.disc_id, h.year,
                           h.genre, h.total_time}
                   .join(u'|'));
  }
  return out;
}

// Builds one hit, with id as "category/discid". The first link holds just the last eight
// characters, the disc id, so the category can be read from the second link alone. For the text
// "rock / 920b810c" the slash is replaced in a copy, because replace() changes the array it is
// called on.
QByteArray Hit(const QByteArray& heading, const QByteArray& details,
               const QByteArray& id) {
  return "<a href=\"http://www.gnudb.org/cd/ro" + id.right(8) + "\"><b>" +
         heading + "</b></a><br>\n" + details + "<br>\n" +
         "<a href=\"http://www.gnudb.org/gnudb/" + id +
         "\" target=_blank>Discid: " + QByteArray(id).replace('/', " / ") +
         "</a><br>\n<br>\n";
}

// The count is independent of the hits given, so a case can promise 3486 albums and list two. The
// Home link and the bold "Search" stand before the heading to show that links and bold text
// outside the hits are not taken for one.
QByteArray Page(qint64 count, const QByteArray& hits) {
  return "<html><head><title>gnudb.org</title></head><body>\n<div><a "
         "href=\"/\">Home</a> <b>Search</b></div>\n<h2>Search Results, " +
         QByteArray::number(count) + " albums found:</h2>\n<br>\n" + hits +
         "</body></html>\n";
}

struct PageCase {
  std::string name;
  QByteArray page;
  qint64 count;  // -1: no result page
  QStringList hits;
};

class GnudbPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(GnudbPageTest, ReadsTheHits) {
  const std::optional<GnudbPage> page = ReadGnudbPage(GetParam().page);
  // A page that is no search result must give no value at all, which differs from a count of 0.
  // Nothing is left to compare then.
  if (GetParam().count < 0) {
    EXPECT_FALSE(page.has_value());
    return;
  }
  // Has to stop the test on failure, as the next lines dereference the optional.
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->count, GetParam().count);
  EXPECT_EQ(Lines(*page), GetParam().hits);
}

// A heading without " / ", like "Imago", gives both artist and title. The genre runs to the end of
// its line, so the comma in "R&B, Soul" stays in it. Fields missing from the details line, or an
// empty details line, leave empty strings and the hit is kept. Of the malformed ids one has path
// steps, one a capital in its category and one a "g" among the hex digits; their hits are dropped
// while the count stays 3.
INSTANTIATE_TEST_SUITE_P(
    Pages, GnudbPageTest,
    ::testing::Values(
        PageCase{
            "three_line_hits",
            Page(3486,
                 Hit("Catharsis / Imago",
                     "Tracks: 12, total time: 49:07, year: 2002, genre: Metal",
                     "rock/920b810c") +
                     Hit("Imago",
                         "Tracks: 2, total time: 8:22, year: 1999, "
                         "genre: Rock",
                         "misc/4a05b206")),
            3486,
            {u"Catharsis|Imago|rock|920b810c|2002|Metal|49:07"_s,
             u"Imago|Imago|misc|4a05b206|1999|Rock|8:22"_s}},
        PageCase{"html_escapes_undone",
                 Page(1, Hit("Simon &amp; Garfunkel / Don&#39;t &lt;Stop&gt;",
                             "Tracks: 3, total time: 9:38, year: 1970, genre: "
                             "R&amp;B, Soul",
                             "folk/7e0b1c03")),
                 1,
                 {u"Simon & Garfunkel|Don't <Stop>|folk|7e0b1c03|1970|R&B, "
                  "Soul|9:38"_s}},
        PageCase{"missing_year",
                 Page(1, Hit("A / B",
                             "Tracks: 2, total time: 8:00, year: , "
                             "genre: Jazz",
                             "jazz/5b0a7e02")),
                 1,
                 {u"A|B|jazz|5b0a7e02||Jazz|8:00"_s}},
        PageCase{"utf8_names",
                 Page(1, Hit("Bj\xc3\xb6rk / Homogenic", "Tracks: 1",
                             "misc/0a0b0c0d")),
                 1,
                 {u"Björk|Homogenic|misc|0a0b0c0d|||"_s}},
        // A disc id that could name another path is not taken.
        PageCase{"malformed_disc_ids_left_out",
                 Page(3, Hit("A / B", "Tracks: 1", "rock/../../x") +
                             Hit("C / D", "Tracks: 1", "Rock/920b810c") +
                             Hit("E / F", "Tracks: 1", "rock/920b810g") +
                             Hit("G / H", "Tracks: 1", "rock/0000000a")),
                 3,
                 {u"G|H|rock|0000000a|||"_s}},
        PageCase{"nothing_found", Page(0, ""), 0, {}},
        PageCase{"one_album",
                 Page(1, Hit("A / B", "", "rock/0000000a")),
                 1,
                 {u"A|B|rock|0000000a|||"_s}},
        PageCase{"country_notice",
                 "<html><body><h1>GnuDB is closed for Russia</h1><p>In "
                 "sympathy with the Ukrainian people</p></body></html>",
                 -1,
                 {}},
        PageCase{"empty", "", -1, {}}),
    testing::CaseName());

struct NoticeCase {
  std::string name;
  QByteArray page;
  QString text;
};

class NoticeTextTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTextTest, GivesTheWordsShown) {
  EXPECT_EQ(NoticeText(GetParam().page), GetParam().text);
}

// The ends of the heading and the paragraph become " / ", while the inline bold tag leaves no
// trace. The title, the style rules and the script are not words shown, so they are dropped. The
// long text is cut to kNoticeLength - 3 characters plus "...", which makes exactly kNoticeLength.
// A page with markup alone gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeTextTest,
    ::testing::Values(
        NoticeCase{"country_notice",
                   "<html><head><title>GnuDB</title><style>h1 {color: "
                   "red}</style></head>\n<body><h1>GnuDB is closed for "
                   "Russia</h1>\n<p>In sympathy with the <b>Ukrainian</b> "
                   "people</p><script>var x = 1;</script></body></html>",
                   u"GnuDB is closed for Russia / In sympathy with the "
                   "Ukrainian people"_s},
        NoticeCase{"plain_text", "Service closed.\r\n", u"Service closed."_s},
        NoticeCase{"escapes", "<p>Tom &amp; Jerry&#x21;</p>",
                   u"Tom & Jerry!"_s},
        NoticeCase{"long_text_cut", QByteArray(500, 'x'),
                   QString(kNoticeLength - 3, u'x') + u"..."_s},
        NoticeCase{"markup_only", "<html><body><br></body></html>", {}}),
    testing::CaseName());

TEST(UnescapeHtmlTest, UndoesKnownEscapesOnly) {
  // One pass only: "&amp;amp;" becomes "&amp;", not "&". Decimal 233 and hex E9 are the same
  // letter.
  EXPECT_EQ(UnescapeHtml(u"a &amp;amp; &#233;&#xE9; &nbsp;&quot;&apos;"_s),
            u"a &amp; éé  \"'"_s);
  // What cannot be undone stays as written: an unknown name, a bare "&", the null character, D800,
  // which is half of a surrogate pair, and a number past the last code point, 10FFFF hex.
  EXPECT_EQ(UnescapeHtml(u"&bogus; & &#0; &#xD800; &#99999999; &"_s),
            u"&bogus; & &#0; &#xD800; &#99999999; &"_s);
}

}  // namespace
}  // namespace albumhound

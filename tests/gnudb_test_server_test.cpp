// The gnudb mode of tools/test_server.py keeps to what is known of the
// service: its pages, entries and CDDB read answers, and its fault switches.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "search/curl_page_fetcher.h"
#include "settings/settings.h"
#include "support/case_name.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::TestServerProcess;

// The handshake part of a CDDB read: user, host, program and version, joined by "+". It is a
// QByteArray so that "+" can join it to the literals in the cases below.
const QByteArray kHello = "&hello=me%40example.org+localhost+Albumhound+1";

// One request and what its answer must and must not contain. The texts are searched for as parts
// of the body, so a case fixes the details that the program's reader needs and leaves the rest of
// the page free.
struct ServerCase {
  std::string name;
  QStringList switches;
  QByteArray target;
  int status;
  std::vector<QByteArray> holds;
  std::vector<QByteArray> lacks = {};
};

class GnudbTestServerTest : public ::testing::TestWithParam<ServerCase> {};

// Sends one request per case through the program's own fetcher. That keeps the server's answers
// tied to what the search tests build on: if the server drifted, they would still pass against a
// service that does not exist.
TEST_P(GnudbTestServerTest, AnswersAsTheServiceDoes) {
  const ServerCase& c = GetParam();
  TestServerProcess server(testing::TestServerScript(), c.switches);
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  // No address is set here. What the server learns of a hello comes from the case's target alone,
  // which makes the request without a handshake possible.
  Settings settings;
  StopFlag stop{false};
  CurlPageFetcher fetcher(settings, stop);
  // Used as a plain fetch of one URL; the bodies here are HTML or text. Error statuses such as
  // 403, 404 and 503 come back as ordinary replies, so their bodies can be checked as well.
  const HttpReply reply = fetcher.FetchJson(
      "http://127.0.0.1:" + QByteArray::number(server.port()) + c.target);
  EXPECT_EQ(reply.status, c.status);
  // Holds for the error answers too: a refusal is a whole reply, unlike a connection that stalls
  // or breaks.
  EXPECT_TRUE(reply.complete);
  // On failure the whole body is printed, since the missing text alone would not show what the
  // server sent.
  for (const QByteArray& text : c.holds) {
    EXPECT_TRUE(reply.body.contains(text)) << text.toStdString() << " in\n"
                                           << reply.body.toStdString();
  }
  for (const QByteArray& text : c.lacks) {
    EXPECT_FALSE(reply.body.contains(text)) << text.toStdString() << " in\n"
                                            << reply.body.toStdString();
  }
}

// With 25 albums at ten a page, page 1 ends with Volume 10 and page 3 starts with 21, so Volume 20
// must be absent there. A page past the last keeps the heading and its count but has no hits,
// which is the sign a search can end on. CDDB codes such as 401 and 409 stand in the body of an
// HTTP 200, whereas the notice's 403 is the HTTP status itself. A long DTITLE is split over two
// lines, and a tab is sent as a backslash and a "t"; the reader has to undo both.
INSTANTIATE_TEST_SUITE_P(
    Answers, GnudbTestServerTest,
    ::testing::Values(
        ServerCase{"three_line_hits",
                   {},
                   "/search/imago",
                   200,
                   {"<h2>Search Results, 3 albums found:</h2>",
                    "<a href=\"http://www.gnudb.org/cd/ro4a05b206\"><b>Imago"
                    "</b></a><br>\nTracks: 2, total time: 8:22, year: 1999, "
                    "genre: Rock<br>\n<a href=\"http://www.gnudb.org/gnudb/"
                    "rock/4a05b206\" target=_blank>Discid: rock / 4a05b206"
                    "</a><br>"}},
        ServerCase{"first_page_links_no_other",
                   {},
                   "/search/paging+band",
                   200,
                   {"25 albums found", "Volume 10<"},
                   {"page=", "Volume 11<"}},
        ServerCase{"later_page",
                   {},
                   "/search/paging+band?page=3",
                   200,
                   {"Volume 25<", "?page=1\"", "?page=2\""},
                   {"Volume 20<"}},
        ServerCase{"page_past_the_last",
                   {},
                   "/search/paging+band?page=4",
                   200,
                   {"25 albums found"},
                   {"Discid:"}},
        ServerCase{
            "html_escapes",
            {},
            "/search/garfunkel",
            200,
            {"<b>Simon &amp; Garfunkel / Bridge Over Troubled Water</b>"}},
        ServerCase{"nothing_found",
                   {},
                   "/search/zzz",
                   200,
                   {"Search Results, 0 albums found:"},
                   {"Discid:"}},
        ServerCase{"count_switch",
                   {u"--gnudb-count"_s, u"1000"_s},
                   "/search/imago",
                   200,
                   {"1000 albums found"}},
        ServerCase{"ghost_entry",
                   {u"--gnudb-ghost"_s},
                   "/search/imago",
                   200,
                   {"4 albums found", "Discid: rock / deadbeef"}},
        ServerCase{"country_notice",
                   {u"--gnudb-notice"_s},
                   "/search/imago",
                   403,
                   {"GnuDB is closed for Russia",
                    "In sympathy with the Ukrainian people"},
                   {"Search Results"}},
        ServerCase{"entry_link",
                   {},
                   "/gnudb/folk/7e0b1c03",
                   200,
                   {"# Track frame offsets:\n#\t150\n",
                    "DTITLE=Simon & Garfunkel / Bridge Over Troubled\nDTITLE= "
                    "Water\n",
                    "TTITLE2=Cecilia\\tlive\n"}},
        ServerCase{"entry_link_missing", {}, "/gnudb/rock/deadbeef", 404, {}},
        ServerCase{
            "cddb_read",
            {},
            "/~cddb/cddb.cgi?cmd=cddb+read+misc+a10c2f04" + kHello + "&proto=6",
            200,
            {"210 misc a10c2f04 CD database entry follows (until "
             "terminating `.')\r\n# xmcd\r\n",
             "TTITLE0=Nightfall Trio / Dusk\r\n", "\r\n.\r\n"}},
        ServerCase{
            "cddb_read_not_found",
            {},
            "/~cddb/cddb.cgi?cmd=cddb+read+rock+deadbeef" + kHello + "&proto=6",
            200,
            {"401 No such CD entry in database."}},
        ServerCase{"cddb_read_without_hello",
                   {},
                   "/~cddb/cddb.cgi?cmd=cddb+read+rock+4a05b206&proto=6",
                   200,
                   {"409 No handshake."},
                   {"DTITLE"}},
        ServerCase{
            "cddb_read_code_switch",
            {u"--gnudb-read-code"_s, u"403"_s},
            "/~cddb/cddb.cgi?cmd=cddb+read+rock+4a05b206" + kHello + "&proto=6",
            200,
            {"403 Database entry is corrupt."}},
        ServerCase{
            "no_cgi",
            {u"--gnudb-no-cgi"_s},
            "/~cddb/cddb.cgi?cmd=cddb+read+rock+4a05b206" + kHello + "&proto=6",
            404,
            {},
            {"DTITLE"}},
        ServerCase{"busy",
                   {u"--gnudb-busy"_s, u"1"_s},
                   "/search/imago",
                   503,
                   {},
                   {"Search Results"}}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

/*
 * Fetches pages with CurlPageFetcher from a local server process and checks both the bytes that
 * come back and the requests the server recorded. The fixture holds the settings and the stop
 * flag; a test starts a server with the fault switches it needs, points the settings at it and
 * calls Fetch, which builds a new fetcher for the call. Tests of cut or damaged bodies first take
 * a reference copy from a faultless server with FullPage, then expect an exact piece of it.
 */
#include "search/curl_page_fetcher.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

#include "common/code_page.h"
#include "search/search_query.h"
#include "support/case_name.h"
#include "support/test_server_process.h"

// End to end against tools/test_server.py, which each test starts on
// 127.0.0.1. Requests for the CD database host go through the server as a
// proxy, or with CurlFetchOptions::connect_to straight to it, so nothing
// ever leaves the machine.

namespace albumhound {
namespace {

using albumhound::testing::RecordedRequest;
using albumhound::testing::TestServerProcess;
using std::chrono::milliseconds;

// Size of the blocks a body is put together from. A stop keeps whole blocks only and a zero byte
// cuts the text of one block, so several expected results are multiples of this: two blocks are
// 2046 bytes.
constexpr qsizetype kBlock = 1023;

// The words come in as UTF-8, but the finished URL is turned into bytes of the system code page,
// because FetchPage takes bytes.
QByteArray SearchUrl(const char* words, SearchMode mode = SearchMode::kArtist) {
  return ToAnsi(BuildSearchUrl(QString::fromUtf8(words), mode));
}

QByteArray PinkFloydUrl() { return SearchUrl("pink floyd"); }

// A loopback port that nothing listens on.
int ClosedPort() {
  // The address keeps port 0, so bind lets the kernel pick a free port and getsockname reads back
  // which one it was. Closing the socket then leaves nothing listening there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // getsockname gives the port in network byte order.
  return ntohs(addr.sin_port);
}

QByteArray LoopbackAddress(int port) {
  return QByteArrayLiteral("127.0.0.1:") + QByteArray::number(port);
}

// Meant for /proc folders, where a thread or an open descriptor is one entry. Reading
// /proc/self/fd opens a descriptor of its own, but it does so in both counts, so comparing them
// still works.
int CountEntries(const char* dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++n;
  }
  return n;
}

qint64 MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::steady_clock::now() - t)
      .count();
}

class CurlFetchTest : public ::testing::Test {
 protected:
  // Runs once before the first test of a suite; the variables stay unset for the rest of the
  // process.
  static void SetUpTestSuite() {
    // The preconfigured route honours these; no test may reach a proxy of
    // the machine's.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      qunsetenv(name);
    }
  }

  // The caller owns the server object, which lives as long as the test's variable. A failed start
  // is reported with EXPECT because ASSERT cannot be used in a function that returns a value.
  static std::unique_ptr<TestServerProcess> Start(
      const QStringList& switches = {}) {
    auto server = std::make_unique<TestServerProcess>(
        testing::TestServerScript(), switches);
    EXPECT_TRUE(server->ok()) << server->error().toStdString();
    return server;
  }

  // Both settings are needed: while DefaultConnect is on, an address in Proxi is ignored, as
  // DirectRouteTest shows.
  void UseProxy(const TestServerProcess& server) {
    settings_.DefaultConnect = false;
    settings_.Proxi = server.ProxyAddress();
  }

  // A new fetcher for each call, so a test may change settings_ between two fetches.
  QByteArray Fetch(const QByteArray& url,
                   const CurlFetchOptions& options = {}) {
    CurlPageFetcher fetcher(settings_, stop_, options);
    return fetcher.FetchPage(url);
  }

  // The page as a server without faults sends it.
  QByteArray FullPage(const QByteArray& url) {
    // Uses settings and a stop flag of its own, so a test can call this at any point without
    // disturbing the fixture's.
    auto plain = Start();
    Settings settings;
    settings.DefaultConnect = false;
    settings.Proxi = plain->ProxyAddress();
    StopFlag stop{false};
    CurlPageFetcher fetcher(settings, stop);
    const QByteArray page = fetcher.FetchPage(url);
    // The tests cut the page at two blocks or at 3000 bytes, which says something only if the page
    // is longer; three blocks are 3069 bytes.
    EXPECT_GT(page.size(), 3 * kBlock);
    return page;
  }

  Settings settings_;
  // Shared with the fetchers that Fetch builds. A test sets it beforehand, from a timer or from
  // another thread, and it stays set until the test clears it.
  StopFlag stop_{false};
};

TEST_F(CurlFetchTest, SendsTheRequestThroughTheProxy) {
  auto server = Start();
  UseProxy(*server);
  const QByteArray page = Fetch(PinkFloydUrl());
  EXPECT_TRUE(page.contains("One list"));
  EXPECT_TRUE(page.contains("4 result(s) found displayed on 1 page(s)."));
  EXPECT_TRUE(page.contains("Pink Floyd / The Dark Side of the Moon"));

  const QList<RecordedRequest> requests = server->Requests();
  ASSERT_EQ(requests.size(), 1);
  const RecordedRequest& r = requests[0];
  EXPECT_TRUE(r.proxy_form);
  // A request to a proxy carries the full URL here; the direct form in DirectRouteTest has only
  // the path.
  EXPECT_EQ(r.request_line,
            "GET http://" ALBUMHOUND_SEARCH_HOST
            "/freedb_search.php?words=pink+floyd&allfields=NO&fields[]=artist"
            "&allcats=YES&grouping=none HTTP/1.0");
  // Exactly these headers: no proxy keep-alive, no credentials.
  ASSERT_EQ(r.headers.size(), 3);
  EXPECT_EQ(r.Header("Host"), QByteArray(ALBUMHOUND_SEARCH_HOST));
  EXPECT_EQ(r.Header("User-Agent"), QByteArray("Albumhound"));
  EXPECT_EQ(r.Header("Accept"), QByteArray("text/*"));
}

TEST_F(CurlFetchTest, LaterPageKeepsItsQueryAndDropsTheFragment) {
  auto server = Start();
  UseProxy(*server);
  const QString first =
      BuildSearchUrl(QStringLiteral("paging band"), SearchMode::kArtist);
  const QByteArray page = Fetch(ToAnsi(PageUrl(first, 3)));
  // 57 results on 6 pages means ten to a page, so page 3 holds volumes 21 to 30. The "<" after a
  // number makes it match whole.
  EXPECT_TRUE(page.contains("57 result(s) found displayed on 6 page(s)."));
  EXPECT_TRUE(page.contains("Paging Band / Volume 21<"));
  EXPECT_TRUE(page.contains("Paging Band / Volume 30<"));
  EXPECT_FALSE(page.contains("Paging Band / Volume 31<"));
  const QList<RecordedRequest> requests = server->Requests();
  ASSERT_EQ(requests.size(), 1);
  // Matching the end of the target also shows that nothing follows the page number.
  EXPECT_TRUE(requests[0].target.endsWith("&grouping=none&page=3"))
      << requests[0].target.toStdString();
}

// A "#" in the words would end the request there: the server would see
// neither the rest of the words nor the page, and every page would be page 1.
TEST_F(CurlFetchTest, SharpInTheWordsReachesTheServerWithEveryKey) {
  auto server = Start();
  UseProxy(*server);
  const QString first =
      BuildSearchUrl(QStringLiteral("C# and # more"), SearchMode::kArtist);
  Fetch(ToAnsi(first));
  Fetch(ToAnsi(PageUrl(first, 2)));
  const QList<RecordedRequest> requests = server->Requests();
  ASSERT_EQ(requests.size(), 2);
  // Both sharps must arrive as %23 and the spaces as plus signs. The second request differs only
  // by the page key at its end.
  const QByteArray query =
      "/freedb_search.php?words=C%23+and+%23+more&allfields=NO&fields[]=artist"
      "&allcats=YES&grouping=none";
  EXPECT_TRUE(requests[0].target.endsWith(query))
      << requests[0].target.toStdString();
  EXPECT_TRUE(requests[1].target.endsWith(query + "&page=2"))
      << requests[1].target.toStdString();
}

TEST_F(CurlFetchTest, SendsWordsAsTypedButKeepsTheRequestLineWhole) {
  auto server = Start();
  UseProxy(*server);
  // The Cyrillic letters go out as raw code page bytes, but the tab must become %09, since
  // whitespace separates the parts of a request line.
  const QByteArray page = Fetch(SearchUrl("кино\tx"));
  const QList<RecordedRequest> requests = server->Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].target.contains(
      "words=" + ToAnsi(QStringLiteral("кино")) + "%09x&allfields=NO"))
      << requests[0].target.toStdString();
  EXPECT_TRUE(page.contains("0 result(s) found"));
}

TEST_F(CurlFetchTest, ProxyCredentialsGoToTheProxyOnly) {
  auto server =
      Start({QStringLiteral("--proxy-auth"), QStringLiteral("hound:s3cr:et")});
  UseProxy(*server);
  settings_.User = "hound";
  // The password has a colon itself. In Basic credentials only the first colon ends the user name,
  // so "s3cr:et" must arrive whole.
  settings_.Pass = "s3cr:et";
  const QByteArray page = Fetch(PinkFloydUrl());
  EXPECT_TRUE(page.contains("Pink Floyd / Wish You Were Here"));

  const QList<RecordedRequest> requests = server->Requests();
  // Must be an ASSERT, because last() may not be called on an empty list.
  ASSERT_FALSE(requests.isEmpty());
  // Offered when the proxy asks for them, then on the repeated request.
  EXPECT_EQ(requests.last().Header("Proxy-Authorization"),
            "Basic " + QByteArray("hound:s3cr:et").toBase64());
  for (const RecordedRequest& r : requests) {
    EXPECT_TRUE(r.proxy_form);
    // Authorization is the header meant for the origin host, Proxy-Authorization the one for the
    // proxy.
    EXPECT_FALSE(r.HasHeader("Authorization"));
  }
}

TEST_F(CurlFetchTest, ProxyListSendsThroughItsHttpEntry) {
  auto server = Start();
  settings_.DefaultConnect = false;
  // The list mixes "; " and a lone space as separators. The ftp and https entries lead to a closed
  // port, so picking either of them would give an empty page.
  settings_.Proxi = "ftp=" + LoopbackAddress(ClosedPort()) +
                    "; http=" + server->ProxyAddress() +
                    " https=" + LoopbackAddress(ClosedPort());
  const QByteArray page = Fetch(PinkFloydUrl());
  EXPECT_TRUE(page.contains("Pink Floyd / Animals"));
  const QList<RecordedRequest> requests = server->Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].proxy_form);
}

TEST_F(CurlFetchTest, RefusedProxyCredentialsGiveTheProxyPage) {
  auto server =
      Start({QStringLiteral("--proxy-auth"), QStringLiteral("hound:right")});
  UseProxy(*server);
  settings_.User = "hound";
  settings_.Pass = "wrong";
  const QByteArray page = Fetch(PinkFloydUrl());
  // A refused login does not empty the result: the proxy's own 407 page is what the caller gets.
  EXPECT_TRUE(page.contains("407 Proxy Authentication Required"));
  EXPECT_FALSE(page.contains("One list"));
}

struct DirectCase {
  const char* name;
  bool default_connect;
  bool proxy_set;  // Proxi names a proxy (at a closed port)
  const char* bypass;
};

void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.name; }

class DirectRouteTest : public CurlFetchTest,
                        public ::testing::WithParamInterface<DirectCase> {};

TEST_P(DirectRouteTest, GoesStraightToTheHostWithoutCredentials) {
  const DirectCase& c = GetParam();
  auto origin = Start();
  settings_.DefaultConnect = c.default_connect;
  settings_.Proxi = c.proxy_set ? LoopbackAddress(ClosedPort()) : QByteArray();
  settings_.Bypass = c.bypass;
  // Credentials are set although no proxy takes part, so that the header checks below would show
  // them if they were sent to the host.
  settings_.User = "hound";
  settings_.Pass = "secret";
  CurlFetchOptions options;
  // Sends the connection to the local server while the URL, and with it the Host header, keeps the
  // search host's name.
  options.connect_to = origin->ProxyAddress();
  const QByteArray page = Fetch(PinkFloydUrl(), options);
  EXPECT_TRUE(page.contains("Pink Floyd / Animals"));

  const QList<RecordedRequest> requests = origin->Requests();
  ASSERT_EQ(requests.size(), 1);
  const RecordedRequest& r = requests[0];
  EXPECT_FALSE(r.proxy_form);
  EXPECT_EQ(r.request_line,
            "GET /freedb_search.php?words=pink+floyd&allfields=NO&fields[]="
            "artist&allcats=YES&grouping=none HTTP/1.0");
  EXPECT_EQ(r.Header("Host"), QByteArray(ALBUMHOUND_SEARCH_HOST));
  EXPECT_EQ(r.Header("User-Agent"), QByteArray("Albumhound"));
  EXPECT_EQ(r.Header("Accept"), QByteArray("text/*"));
  EXPECT_FALSE(r.HasHeader("Authorization"));
  EXPECT_FALSE(r.HasHeader("Proxy-Authorization"));
}

// The first and last rows name a proxy at a closed port, so the page can arrive only if that proxy
// was passed over. The middle row has no proxy at all although DefaultConnect is off.
INSTANTIATE_TEST_SUITE_P(
    Routes, DirectRouteTest,
    ::testing::Values(
        DirectCase{"DefaultConnectIgnoresTheProxy", true, true, ""},
        DirectCase{"EmptyProxyMeansPreconfigured", false, false, ""},
        DirectCase{"BypassedHost", false, true, "intranet;*.freedb.org"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlFetchTest, BypassListDecidesPerHost) {
  auto proxy = Start();
  auto origin = Start();
  UseProxy(*proxy);
  // "<local>" covers localhost, while "*.intranet" does not cover the search host, so the same
  // settings send the first fetch straight and the second through the proxy.
  settings_.Bypass = "<local>;*.intranet";
  CurlFetchOptions options;
  options.connect_to = origin->ProxyAddress();

  const QByteArray local = Fetch(
      "http://localhost/freedb_search.php?words=pink&allfields=NO&fields[]="
      "artist&allcats=YES&grouping=none",
      options);
  EXPECT_TRUE(local.contains("Pink Floyd / The Wall"));
  EXPECT_TRUE(proxy->Requests().isEmpty());
  ASSERT_EQ(origin->Requests().size(), 1);
  EXPECT_FALSE(origin->Requests()[0].proxy_form);
  EXPECT_EQ(origin->Requests()[0].Header("Host"), QByteArray("localhost"));

  // connect_to is still set, but it has no say once the proxy route is chosen: the origin's count
  // stays at one.
  const QByteArray remote = Fetch(PinkFloydUrl(), options);
  EXPECT_TRUE(remote.contains("Pink Floyd / The Wall"));
  EXPECT_EQ(origin->Requests().size(), 1);
  ASSERT_EQ(proxy->Requests().size(), 1);
  EXPECT_TRUE(proxy->Requests()[0].proxy_form);
}

struct RedirectCase {
  const char* name;
  QStringList switches;
  bool fetched;  // the page arrives; otherwise nothing does
  int requests;  // as the server saw them
};

void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class RedirectTest : public CurlFetchTest,
                     public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, FollowsHttpRedirectsUpToTen) {
  const RedirectCase& c = GetParam();
  const QByteArray full = FullPage(PinkFloydUrl());
  auto server = Start(c.switches);
  UseProxy(*server);
  // Only the final page is what the caller gets, never a redirect's body.
  EXPECT_EQ(Fetch(PinkFloydUrl()), c.fetched ? full : QByteArray());
  const QList<RecordedRequest> requests = server->Requests();
  EXPECT_EQ(requests.size(), c.requests);
  for (const RecordedRequest& r : requests) {
    EXPECT_TRUE(r.proxy_form);
    EXPECT_EQ(r.Header("User-Agent"), QByteArray("Albumhound"));
  }
  // The first request has no hop number, so the last hop is one less than the number of requests:
  // 11 requests end with hop=10.
  if (c.fetched && c.requests > 1) {
    EXPECT_TRUE(requests.last().target.endsWith(
        "&hop=" + QByteArray::number(c.requests - 1)))
        << requests.last().target.toStdString();
  }
}

// With ten redirects the server sees the first request and ten hops, 11 in all, and the page
// arrives. With eleven, the tenth hop is answered by one more redirect, which is not followed:
// again 11 requests, but an empty result. A redirect to https, ftp or a file is not followed even
// once, so the count stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Redirects, RedirectTest,
    ::testing::Values(
        RedirectCase{"One",
                     {QStringLiteral("--redirects"), QStringLiteral("1")},
                     true,
                     2},
        RedirectCase{"Ten",
                     {QStringLiteral("--redirects"), QStringLiteral("10")},
                     true,
                     11},
        RedirectCase{"Eleven",
                     {QStringLiteral("--redirects"), QStringLiteral("11")},
                     false,
                     11},
        RedirectCase{"Loop", {QStringLiteral("--redirect-loop")}, false, 11},
        RedirectCase{"ToHttps",
                     {QStringLiteral("--redirect-to"),
                      QStringLiteral("https://" ALBUMHOUND_SEARCH_HOST "/x")},
                     false,
                     1},
        RedirectCase{"ToFtp",
                     {QStringLiteral("--redirect-to"),
                      QStringLiteral("ftp://" ALBUMHOUND_SEARCH_HOST "/x")},
                     false,
                     1},
        RedirectCase{"ToAFile",
                     {QStringLiteral("--redirect-to"),
                      QStringLiteral("file:///etc/hostname")},
                     false,
                     1}),
    testing::CaseName());

TEST_F(CurlFetchTest, StopEndsAStalledBodyWithinASecond) {
  const QByteArray full = FullPage(PinkFloydUrl());
  // When the server falls silent, 3000 bytes have arrived: two blocks of 1023 and a remainder of
  // 954.
  auto server =
      Start({QStringLiteral("--stall-after"), QStringLiteral("3000")});
  UseProxy(*server);
  CurlFetchOptions options;
  // Far longer than the test, so that the stop and not the idle limit ends the fetch.
  options.idle_timeout = milliseconds(60'000);
  std::chrono::steady_clock::time_point stopped_at;
  // The Stop command arrives as an event while the fetch waits.
  QTimer::singleShot(400, [&] {
    // Taken before the flag is set, so that the measured time covers the whole reaction.
    stopped_at = std::chrono::steady_clock::now();
    stop_ = true;
  });
  const QByteArray page = Fetch(PinkFloydUrl(), options);
  EXPECT_LT(MsSince(stopped_at), 1000);
  // Two whole blocks were kept; the part of the third was not.
  EXPECT_EQ(page, full.left(2 * kBlock));
}

TEST_F(CurlFetchTest, StopFromAnotherThreadEndsTheFetchToo) {
  const QByteArray full = FullPage(PinkFloydUrl());
  auto server =
      Start({QStringLiteral("--stall-after"), QStringLiteral("3000")});
  UseProxy(*server);
  std::atomic<qint64> stopped_ms{0};
  const auto start = std::chrono::steady_clock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(400));
    // Stored before the flag is set and read after the join, so the comparison below has the real
    // time of the stop.
    stopped_ms = MsSince(start);
    stop_ = true;
  });
  const QByteArray page = Fetch(PinkFloydUrl());
  // Taken before the join, so that waiting for the thread is not counted as part of the fetch.
  const qint64 done_ms = MsSince(start);
  stopper.join();
  // Without an event to wake it, the worker notices at its next look.
  EXPECT_LT(done_ms - stopped_ms, 2000);
  EXPECT_EQ(page, full.left(2 * kBlock));
}

TEST_F(CurlFetchTest, StopBeforeTheFetchKeepsNothing) {
  auto server = Start();
  UseProxy(*server);
  // The fetch must not clear the flag when it starts, or a stop given just before it would be
  // lost.
  stop_ = true;
  EXPECT_TRUE(Fetch(PinkFloydUrl()).isEmpty());
}

TEST_F(CurlFetchTest, SilenceLongerThanTheIdleLimitEndsTheTransfer) {
  const QByteArray full = FullPage(PinkFloydUrl());
  CurlFetchOptions options;
  // Unlike a stop, this limit does not round down to whole blocks: all 3000 bytes come back, the
  // remainder of 954 included.
  options.idle_timeout = milliseconds(500);
  {
    auto server =
        Start({QStringLiteral("--stall-after"), QStringLiteral("3000")});
    UseProxy(*server);
    QElapsedTimer timer;
    timer.start();
    // What arrived is kept, the last, shorter block too.
    EXPECT_EQ(Fetch(PinkFloydUrl(), options), full.left(3000));
    EXPECT_LT(timer.elapsed(), 10'000);  // the server would stall 120 s
  }
  {
    // The limit also covers the wait for a first byte; with nothing received the result is empty.
    auto server = Start({QStringLiteral("--silent")});
    UseProxy(*server);
    EXPECT_TRUE(Fetch(PinkFloydUrl(), options).isEmpty());
  }
}

TEST_F(CurlFetchTest, SlowBodyWithShortGapsIsReadWhole) {
  const QByteArray full = FullPage(PinkFloydUrl());
  // The gaps of 0.3 s stay below the limit of 1 s. The limit must therefore start again whenever
  // data arrives, rather than measure the transfer as a whole.
  auto server = Start({QStringLiteral("--block-size"), QStringLiteral("1000"),
                       QStringLiteral("--block-delay"), QStringLiteral("0.3")});
  UseProxy(*server);
  CurlFetchOptions options;
  options.idle_timeout = milliseconds(1000);  // shorter than the whole body
  EXPECT_EQ(Fetch(PinkFloydUrl(), options), full);
}

TEST_F(CurlFetchTest, ZeroByteEndsTheTextOfItsBlockOnly) {
  const QByteArray full = FullPage(PinkFloydUrl());
  // Byte 1500 lies in the second block, which spans 1023 to 2045. That block's text ends at the
  // zero, so 1500 to 2045 are lost, and the third block follows whole from 2046. Sending pieces of
  // 100 bytes shows that the block borders do not depend on how the data arrives.
  auto server = Start({QStringLiteral("--zero-byte-at"), QStringLiteral("1500"),
                       QStringLiteral("--block-size"), QStringLiteral("100")});
  UseProxy(*server);
  // Blocks are counted from the start of the body, however it arrives.
  EXPECT_EQ(Fetch(PinkFloydUrl()), full.left(1500) + full.mid(2 * kBlock));
}

TEST_F(CurlFetchTest, BodyIsCutAtTheLimit) {
  const QByteArray full = FullPage(PinkFloydUrl());
  auto server = Start({QStringLiteral("--endless")});
  UseProxy(*server);
  CurlFetchOptions options;
  // 2500 lies inside the third block, so the limit has to cut at the exact byte and not at a block
  // border.
  options.body_limit = 2500;
  EXPECT_EQ(Fetch(PinkFloydUrl(), options), full.left(2500));
}

TEST_F(CurlFetchTest, EndlessBodyIsCutAt32MiB) {
  // body_limit is left alone here, so this checks its default: 32 * 1024 * 1024 is 33554432 bytes.
  auto server =
      Start({QStringLiteral("--endless"), QStringLiteral("--block-size"),
             QStringLiteral("65536")});
  UseProxy(*server);
  const QByteArray page = Fetch(PinkFloydUrl());
  EXPECT_EQ(page.size(), qsizetype{32} * 1024 * 1024);
  // The body starts with the page and goes on with filler. A filler line is 26 bytes with its
  // newline, so the last 26 bytes are found within two copies in a row, wherever in a line the cut
  // falls.
  EXPECT_TRUE(page.startsWith("<!DOCTYPE"));
  // The cut falls somewhere in the filler that follows the page.
  EXPECT_TRUE(QByteArray("<!-- more of the same -->\n")
                  .repeated(2)
                  .contains(page.right(26)));
}

TEST_F(CurlFetchTest, UnreachableHostOrProxyGivesNothing) {
  CurlFetchOptions options;
  // The first fetch has no proxy set and is led to a closed port itself; in the second the proxy
  // is the closed port.
  options.connect_to = LoopbackAddress(ClosedPort());
  EXPECT_TRUE(Fetch(PinkFloydUrl(), options).isEmpty());

  settings_.DefaultConnect = false;
  settings_.Proxi = LoopbackAddress(ClosedPort());
  EXPECT_TRUE(Fetch(PinkFloydUrl()).isEmpty());
}

TEST_F(CurlFetchTest, ResetMidBodyKeepsWhatArrived) {
  const QByteArray full = FullPage(PinkFloydUrl());
  // 5000 bytes are four blocks, 4092 bytes, and 908 more. A broken connection keeps those 908,
  // where a stop would drop them.
  auto server =
      Start({QStringLiteral("--reset-after"), QStringLiteral("5000")});
  UseProxy(*server);
  EXPECT_EQ(Fetch(PinkFloydUrl()), full.left(5000));
}

TEST_F(CurlFetchTest, ErrorPageIsReturnedAsText) {
  auto server = Start({QStringLiteral("--error-page")});
  UseProxy(*server);
  // The 500 status does not turn the result into an empty one; telling an error page from a result
  // page is left to the caller.
  const QByteArray page = Fetch(PinkFloydUrl());
  EXPECT_TRUE(page.contains("<h1>500 Internal Server Error</h1>"));
  EXPECT_FALSE(page.contains("One list"));
}

TEST_F(CurlFetchTest, WaitKeepsHandlingEvents) {
  const QByteArray full = FullPage(PinkFloydUrl());
  auto server =
      Start({QStringLiteral("--block-delay"), QStringLiteral("0.05")});
  UseProxy(*server);
  // Built here rather than through Fetch, because the timer's handler and the checks at the end
  // need the same object.
  CurlPageFetcher fetcher(settings_, stop_);
  int ticks = 0;
  // Starts with text in it, so that an empty value at the end proves the nested call was made and
  // returned.
  QByteArray nested = "unset";
  QTimer timer;
  timer.setInterval(20);
  // Runs inside the outer FetchPage, which handles events while it waits.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // A second fetch asked for from an event is refused at once.
    if (++ticks == 3) nested = fetcher.FetchPage(PinkFloydUrl());
  });
  timer.start();
  EXPECT_EQ(fetcher.FetchPage(PinkFloydUrl()), full);
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(nested.isEmpty());
  // The refused call must leave the outer fetch's exchange as it was, and it must not have reached
  // the server.
  EXPECT_TRUE(fetcher.Exchange().FetchDone.load());
  EXPECT_EQ(fetcher.Exchange().FetchResult, full);
  EXPECT_EQ(server->Requests().size(), 1);
}

TEST_F(CurlFetchTest, LeavesNoThreadOrSocketBehind) {
  // The servers start before anything is counted, so whatever their objects hold open is in both
  // counts.
  auto good = Start();
  auto reset = Start({QStringLiteral("--reset-after"), QStringLiteral("2000")});
  auto stall = Start({QStringLiteral("--stall-after"), QStringLiteral("2000")});
  settings_.DefaultConnect = false;
  settings_.Proxi = good->ProxyAddress();
  ASSERT_FALSE(Fetch(PinkFloydUrl()).isEmpty());  // warms up what stays
  const int threads = CountEntries("/proc/self/task");
  const int files = CountEntries("/proc/self/fd");

  // One fetch for each way to end: a whole page, a reset, a stop during a stall and a refused
  // connection.
  Fetch(PinkFloydUrl());
  settings_.Proxi = reset->ProxyAddress();
  Fetch(PinkFloydUrl());
  settings_.Proxi = stall->ProxyAddress();
  QTimer::singleShot(200, [&] { stop_ = true; });
  Fetch(PinkFloydUrl());
  // Without this the last fetch would end at once and not try the closed port.
  stop_ = false;
  settings_.Proxi = LoopbackAddress(ClosedPort());
  Fetch(PinkFloydUrl());

  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  EXPECT_EQ(CountEntries("/proc/self/fd"), files);
}

TEST_F(CurlFetchTest, UrlWithoutPlainHostSendsNothing) {
  auto server = Start();
  UseProxy(*server);
  // The user name in front of the host makes the fetcher turn the URL down before it contacts even
  // the proxy.
  EXPECT_TRUE(Fetch("http://user@" ALBUMHOUND_SEARCH_HOST "/x").isEmpty());
  EXPECT_TRUE(server->Requests().isEmpty());
}

}  // namespace
}  // namespace albumhound

// CurlPageFetcher::FetchJson end to end against tools/test_server.py in its
// web service mode, started by each test on 127.0.0.1.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

#include "search/curl_page_fetcher.h"
#include "search/json_request.h"
#include "support/qt_printers.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::RecordedRequest;
using albumhound::testing::TestServerProcess;

// Decoded, the query is artist:"pink floyd". The request line is compared with this same text, so
// the fetcher must send the escapes as they are.
const char kArtistQuery[] =
    "/ws/2/artist?query=artist%3A%22pink%20floyd%22&limit=25&fmt=json";

// Gives each test its own server, settings and stop flag. A test calls Start first, then fetches,
// and then looks at what the server has recorded.
class JsonFetchTest : public ::testing::Test {
 protected:
  // libcurl takes proxies from such variables. One left in the environment could lead the requests
  // away from the test server, or keep the proxy test from using its proxy.
  static void SetUpTestSuite() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
          "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      qunsetenv(name);
    }
  }

  void Start(const QStringList& switches = {}) {
    server_ = std::make_unique<TestServerProcess>(testing::TestServerScript(),
                                                  switches);
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
  }

  // Needs a running server, since the port is known only after Start.
  QByteArray Url(const char* rest) const {
    return "http://127.0.0.1:" + QByteArray::number(server_->port()) + rest;
  }

  HttpReply Fetch(const QByteArray& url, CurlFetchOptions options = {}) {
    // A new fetcher for each call, so no connection carries over between calls, and changes a test
    // makes to settings_ beforehand take effect.
    CurlPageFetcher fetcher(settings_, stop_, std::move(options));
    return fetcher.FetchJson(url);
  }

  std::unique_ptr<TestServerProcess> server_;
  Settings settings_;
  // Handed to each fetcher; StopEndsASlowAnswer sets it from a second thread while the fetch is
  // running.
  StopFlag stop_{false};
};

TEST_F(JsonFetchTest, AsksForJsonWithTheUserAgent) {
  Start();
  const HttpReply reply = Fetch(Url(kArtistQuery));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.retry_after.isEmpty());
  const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
  // Only "Pink Floyd" holds the phrase; "The Pink Panthers" does not.
  EXPECT_EQ(answer.value(QLatin1String("count")).toInt(), 1);

  const QList<RecordedRequest> requests = server_->Requests();
  // Must end the test on failure, as the next line reads the first element.
  ASSERT_EQ(requests.size(), 1);
  const RecordedRequest& r = requests[0];
  EXPECT_EQ(r.request_line, QByteArray("GET ") + kArtistQuery + " HTTP/1.1");
  EXPECT_EQ(r.Header("Accept"), "application/json");
  EXPECT_EQ(r.Header("User-Agent"), ServiceUserAgent());
  EXPECT_TRUE(r.Header("User-Agent").startsWith("Albumhound/"));
  EXPECT_FALSE(r.HasHeader("Proxy-Connection"));
  EXPECT_FALSE(r.proxy_form);
}

// One fetcher keeps its connection from request to request until told to
// close it, and takes compressed answers, decoded.
TEST_F(JsonFetchTest, RequestsShareOneConnectionAndComeCompressed) {
  Start();
  CurlPageFetcher fetcher(settings_, stop_);
  const HttpReply first = fetcher.FetchJson(Url(kArtistQuery));
  const HttpReply second = fetcher.FetchJson(Url(kArtistQuery));
  // Falls between the second and third request, so the first two must share a connection and the
  // third must have another.
  fetcher.CloseConnections();
  const HttpReply third = fetcher.FetchJson(Url(kArtistQuery));
  for (const HttpReply* reply : {&first, &second, &third}) {
    EXPECT_EQ(reply->status, 200);
    // A body still compressed would begin with the gzip header instead of this text.
    EXPECT_TRUE(reply->body.startsWith("{\"created\""))
        << reply->body.left(40).constData();
    EXPECT_TRUE(reply->body.contains("\"Pink Floyd\""));
  }
  EXPECT_EQ(second.body, first.body);
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(requests[1].connection, requests[0].connection);
  EXPECT_NE(requests[2].connection, requests[0].connection);
  for (const RecordedRequest& r : requests) {
    EXPECT_TRUE(r.Header("Accept-Encoding").contains("gzip"))
        << r.Header("Accept-Encoding").constData();
  }
}

struct ContactCase {
  const char* name;
  QByteArray contact;
  QByteArray agent_end;  // how the user agent ends
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class JsonFetchContactTest : public JsonFetchTest,
                             public ::testing::WithParamInterface<ContactCase> {
};

TEST_P(JsonFetchContactTest, UserAgentNamesTheContactSetting) {
  Start();
  // Set before Fetch, which hands the settings to a new fetcher.
  settings_.Contact = GetParam().contact;
  ASSERT_EQ(Fetch(Url(kArtistQuery)).status, 200);
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1);
  const QByteArray agent = requests[0].Header("User-Agent");
  EXPECT_TRUE(agent.startsWith("Albumhound/")) << agent.constData();
  EXPECT_TRUE(agent.endsWith(GetParam().agent_end)) << agent.constData();
  // The brackets belong to the contact: without one the agent has none at all.
  EXPECT_EQ(agent.contains('('), !GetParam().contact.isEmpty());
  EXPECT_FALSE(requests[0].HasHeader("X-Evil"));
}

// In LineBreaks the carriage return and the line feed each become a blank, hence the two blanks in
// the expected end. Left in, they would end the User-Agent line and turn the rest of the setting
// into a header of its own.
INSTANTIATE_TEST_SUITE_P(
    Contacts, JsonFetchContactTest,
    ::testing::Values(ContactCase{"Address", "me@example.org",
                                  " ( me@example.org )"},
                      ContactCase{"LineBreaks", "a@b.c\r\nX-Evil: 1",
                                  " ( a@b.c  X-Evil: 1 )"},
                      ContactCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonFetchTest, BusyAnswersShowStatusAndRetryAfter) {
  Start({QStringLiteral("--mb-busy"), QStringLiteral("1"),
         QStringLiteral("--mb-retry-after"), QStringLiteral("7")});
  // The server is busy for one request only. Had FetchJson tried again by itself, the 200 would
  // come back here; waiting and repeating is left to the caller.
  HttpReply reply = Fetch(Url(kArtistQuery));
  EXPECT_EQ(reply.status, 503);
  // The header's text as it was sent, not a number.
  EXPECT_EQ(reply.retry_after, "7");
  reply = Fetch(Url(kArtistQuery));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.retry_after.isEmpty());
}

TEST_F(JsonFetchTest, TooManyRequestsWithoutRetryAfter) {
  Start({QStringLiteral("--mb-busy"), QStringLiteral("1"),
         QStringLiteral("--mb-busy-status"), QStringLiteral("429"),
         QStringLiteral("--mb-retry-after"), QStringLiteral("none")});
  const HttpReply reply = Fetch(Url(kArtistQuery));
  EXPECT_EQ(reply.status, 429);
  EXPECT_TRUE(reply.retry_after.isEmpty());
}

TEST_F(JsonFetchTest, NotFoundAndErrorStatusesComeBack) {
  Start({QStringLiteral("--error-page"), QStringLiteral("--fault-page"),
         QStringLiteral("2")});
  // The order of the two fetches matters: the fault is set for page 2, and it is the second
  // request that meets it.
  EXPECT_EQ(Fetch(Url("/ws/2/release/nothing?fmt=json")).status, 404);
  const HttpReply error = Fetch(Url(kArtistQuery));
  EXPECT_EQ(error.status, 500);
  // The body is kept for an error status too.
  EXPECT_TRUE(error.body.contains("500 Internal Server Error"));
}

TEST_F(JsonFetchTest, KeepsZeroBytesAndTheBodyLimit) {
  Start({QStringLiteral("--zero-byte-at"), QStringLiteral("0")});
  const HttpReply reply = Fetch(Url(kArtistQuery));
  EXPECT_EQ(reply.status, 200);
  // Guards the index below, and shows that the answer is longer than the limit of 100 used further
  // down.
  ASSERT_GT(reply.body.size(), 100);
  // The body is handled by its length; read as a C string it would end right here.
  EXPECT_EQ(reply.body[0], '\0');
  EXPECT_TRUE(reply.body.endsWith("}"));
  // A zero byte in place of the "{" is not JSON.
  EXPECT_TRUE(QJsonDocument::fromJson(reply.body).isNull());

  CurlFetchOptions options;
  options.body_limit = 100;
  // Past the limit the body is cut to exactly that size; the fetch does not come back empty.
  EXPECT_EQ(Fetch(Url(kArtistQuery), options).body.size(), 100);
}

TEST_F(JsonFetchTest, ProxySettingsApplyAsForPages) {
  Start();
  // The test server plays both parts, the proxy and the service behind it.
  settings_.DefaultConnect = false;
  settings_.Proxi = server_->ProxyAddress();
  // A host that exists nowhere: only the proxy can answer for it.
  const HttpReply reply = Fetch(
      "http://musicbrainz.invalid/ws/2/artist?query=artist%3A%22echo%22"
      "&limit=5&fmt=json");
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body.contains("Echo Twins"));
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].proxy_form);
}

TEST_F(JsonFetchTest, NoAnswerIsStatusZero) {
  Start();
  // The port has to be read before the server is dropped, and for the same reason Url cannot be
  // used below.
  const int port = server_->port();
  server_.reset();  // nothing listens there any more
  const HttpReply reply =
      Fetch("http://127.0.0.1:" + QByteArray::number(port) + kArtistQuery);
  EXPECT_EQ(reply.status, 0);
  EXPECT_TRUE(reply.body.isEmpty());
}

TEST_F(JsonFetchTest, RefusedUrlsSendNothing) {
  Start();
  // A scheme other than HTTP, a user name with password, and a raw blank in the path. Status 0 is
  // also what a failed connection gives, so the server's empty list is what shows that nothing was
  // sent.
  for (const QByteArray& url :
       {QByteArray("ftp://127.0.0.1/ws/2/"),
        "http://u:p@127.0.0.1:" + QByteArray::number(server_->port()) + "/",
        Url("/ws/2/a b")}) {
    EXPECT_EQ(Fetch(url).status, 0) << url.constData();
  }
  EXPECT_TRUE(server_->Requests().isEmpty());
}

TEST_F(JsonFetchTest, StopEndsASlowAnswer) {
  Start({QStringLiteral("--drip"), QStringLiteral("0.05")});
  // Fetch blocks this thread until it is done, so the flag has to be set from another one.
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop_.store(true);
  });
  const auto start = std::chrono::steady_clock::now();
  const HttpReply reply = Fetch(Url(kArtistQuery));
  // A std::thread that is still joinable when destroyed ends the program, so no ASSERT may return
  // between its start and this join.
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The same answer is longer than 100 bytes when it arrives whole, so a shorter body shows that
  // the fetch broke off part way.
  EXPECT_LT(reply.body.size(), 100);
}

}  // namespace
}  // namespace albumhound

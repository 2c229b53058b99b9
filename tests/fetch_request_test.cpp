#include "search/fetch_request.h"

#include <gtest/gtest.h>

#include <ostream>

#include "search/search_query.h"

namespace albumhound {
namespace {

struct PlanCase {
  const char* url;
  const char* curl_url;  // nullptr: refused
};

void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << '"' << c.url << '"';
}

class PlanFetchRequestTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanFetchRequestTest, BuildsUrlOnPort80) {
  const PlanCase& c = GetParam();
  const auto request = PlanFetchRequest(Settings(), QByteArray(c.url));
  if (c.curl_url == nullptr) {
    EXPECT_FALSE(request.has_value());
    return;
  }
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->url, QByteArray(c.curl_url));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanFetchRequestTest,
    ::testing::Values(
        // The fragment stays here; a "#" of the words comes as "%23".
        PlanCase{"http://www.freedb.org/freedb_search.php?words=a+b&page=2"
                 "#fdbsr",
                 "http://www.freedb.org:80/freedb_search.php?words=a+b&page=2"},
        PlanCase{"http://h/x?words=C%23&grouping=none&page=3#fdbsr",
                 "http://h:80/x?words=C%23&grouping=none&page=3"},
        // Bytes that would break the request line are escaped; the others,
        // "%" and bytes above 127 among them, are left as they are.
        PlanCase{"http://h/x?w=a\tb\r\nX: y&v=%41\x7f",
                 "http://h:80/x?w=a%09b%0D%0AX:%20y&v=%41%7F"},
        PlanCase{"http://h/x?w=\xd0\xba", "http://h:80/x?w=\xd0\xba"},
        PlanCase{"host-1.example_a", "http://host-1.example_a:80/"},
        // Nothing before the first "/" may steer the connection elsewhere.
        PlanCase{"http://user:pw@evil.example/x", nullptr},
        PlanCase{"http://h:8080/x", nullptr},
        PlanCase{"http://[::1]/x", nullptr}, PlanCase{"http:///x", nullptr},
        PlanCase{"", nullptr}));

TEST(PlanFetchRequestTest, RouteFollowsSettingsAndHost) {
  Settings s;
  s.DefaultConnect = false;
  s.Proxi = "127.0.0.1:3128";
  s.Bypass = "*.intranet";
  const QByteArray url =
      BuildSearchUrl(QStringLiteral("x"), SearchMode::kArtist).toUtf8();
  const auto via = PlanFetchRequest(s, url);
  ASSERT_TRUE(via.has_value());
  EXPECT_EQ(via->host, HostOf(url));
  EXPECT_EQ(via->route.kind, ProxyRoute::Kind::kProxy);
  const auto direct = PlanFetchRequest(s, "http://db.intranet/x");
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct->route.kind, ProxyRoute::Kind::kDirect);
}

struct ProxyFieldCase {
  const char* name;
  QByteArray Settings::*field;
  QByteArray value;
  bool planned;
};

void PrintTo(const ProxyFieldCase& c, std::ostream* os) { *os << c.name; }

class PlanProxyFieldTest : public ::testing::TestWithParam<ProxyFieldCase> {};

// What goes to the proxy never carries a line of its own; the same value on a
// route that bypasses our proxy is never sent and so does no harm.
TEST_P(PlanProxyFieldTest, RefusesLineBreaksForTheProxy) {
  const ProxyFieldCase& c = GetParam();
  Settings s;
  s.DefaultConnect = false;
  s.Proxi = "proxy.example:3128";
  s.User = "me";
  s.Pass = "pw";
  s.*c.field = c.value;
  const QByteArray url = "http://www.freedb.org/freedb_search.php?words=x";
  const auto via = PlanFetchRequest(s, url);
  EXPECT_EQ(via.has_value(), c.planned);
  if (via) {
    EXPECT_EQ(via->route.kind, ProxyRoute::Kind::kProxy);
    EXPECT_EQ(via->route.user, s.User);
    EXPECT_EQ(via->route.password, s.Pass);
  }
  s.Bypass = "www.freedb.org";
  const auto direct = PlanFetchRequest(s, url);
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct->route.kind, ProxyRoute::Kind::kDirect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanProxyFieldTest,
    ::testing::Values(
        // Found by fuzzing: a user "me" CR LF "X-Evil: 1" went on to libcurl.
        ProxyFieldCase{"user_crlf", &Settings::User,
                       QByteArray("me\r\nX-Evil: 1"), false},
        ProxyFieldCase{"user_lf", &Settings::User, QByteArray("me\nX: 1"),
                       false},
        ProxyFieldCase{"user_nul", &Settings::User, QByteArray("me\0x", 4),
                       false},
        ProxyFieldCase{"password_cr", &Settings::Pass, QByteArray("pw\rX"),
                       false},
        ProxyFieldCase{"password_lf", &Settings::Pass, QByteArray("pw\n"),
                       false},
        ProxyFieldCase{"proxy_control", &Settings::Proxi,
                       QByteArray("proxy.example\x01:3128"), false},
        ProxyFieldCase{"proxy_del", &Settings::Proxi,
                       QByteArray("http://proxy.example\x7f"), false},
        // Blanks, tabs and other bytes are fine in credentials.
        ProxyFieldCase{"user_blank_tab", &Settings::User,
                       QByteArray("John Smith\t2"), true},
        ProxyFieldCase{"password_high", &Settings::Pass,
                       QByteArray("\xd0\xbf\xd0\xb0:;\"\\"), true}));

}  // namespace
}  // namespace albumhound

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

}  // namespace
}  // namespace albumhound

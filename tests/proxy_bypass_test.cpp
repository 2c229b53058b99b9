/*
 * Checks how a connection to a host is routed. MatchesBypassList decides whether a host is on the
 * list of those reached without the proxy, and its table covers wildcards, separators and the
 * <local> entry. ChooseProxyRoute takes the settings and a host and gives a kind of route, with a
 * proxy and credentials where they apply. Its tests require that credentials appear only on a
 * route of kind kProxy.
 */
#include "search/proxy_bypass.h"

#include <gtest/gtest.h>

#include <ostream>

namespace albumhound {
namespace {

struct BypassCase {
  const char* list;
  const char* host;
  bool bypassed;
};

// List and host are both quoted, so blanks at either end of a list can be seen in a failure.
void PrintTo(const BypassCase& c, std::ostream* os) {
  *os << "list \"" << c.list << "\" host \"" << c.host << '"';
}

class BypassListTest : public ::testing::TestWithParam<BypassCase> {};

TEST_P(BypassListTest, MatchesWholeHostName) {
  const BypassCase& c = GetParam();
  EXPECT_EQ(MatchesBypassList(QByteArray(c.list), QByteArray(c.host)),
            c.bypassed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BypassListTest,
    ::testing::Values(
        BypassCase{"", "www.freedb.org", false},
        BypassCase{"www.freedb.org", "www.freedb.org", true},
        BypassCase{"WWW.FreeDB.org", "www.freedb.org", true},
        // An entry names the whole host, not a part of it.
        BypassCase{"freedb.org", "www.freedb.org", false},
        BypassCase{"www.freedb.org", "www.freedb.org.evil", false},
        BypassCase{"*.freedb.org", "www.freedb.org", true},
        BypassCase{"*.freedb.org", "freedb.org", false},
        BypassCase{"*freedb*", "www.freedb.org", true},
        BypassCase{"www.*.org", "www.a.b.org", true},
        BypassCase{"*", "anything.at.all", true},
        BypassCase{"192.168.*", "192.168.1.20", true},
        BypassCase{"192.168.*", "10.192.168.1", false},
        BypassCase{"a*b*c", "aXbYc", true},
        BypassCase{"a*b*c", "aXbYcZ", false},
        // Separators: ";" and white space, runs of them, at either end.
        BypassCase{"intranet;www.freedb.org", "www.freedb.org", true},
        BypassCase{"intranet www.freedb.org", "www.freedb.org", true},
        BypassCase{" ;;intranet ;\t*.org; ", "www.freedb.org", true},
        BypassCase{"intranet;;", "www.freedb.org", false},
        // <local>: host names without a dot.
        BypassCase{"<local>", "localhost", true},
        BypassCase{"<LOCAL>", "intranet", true},
        BypassCase{"<local>", "www.freedb.org", false},
        BypassCase{"<local>", "127.0.0.1", false},
        BypassCase{"other.org;<local>", "fileserver", true}));

TEST(ProxyRouteTest, DefaultConnectIgnoresProxyAndCredentials) {
  Settings s;
  // This flag outranks the other fields: proxy, user and password are all filled in below, and
  // none may reach the route.
  s.DefaultConnect = true;
  s.Proxi = "proxy.example:3128";
  s.User = "user";
  s.Pass = "secret";
  const ProxyRoute route = ChooseProxyRoute(s, "www.freedb.org");
  EXPECT_EQ(route.kind, ProxyRoute::Kind::kPreconfigured);
  EXPECT_TRUE(route.proxy.isEmpty());
  EXPECT_TRUE(route.user.isEmpty());
  EXPECT_TRUE(route.password.isEmpty());
}

TEST(ProxyRouteTest, EmptyProxyMeansPreconfiguredWithoutCredentials) {
  Settings s;
  // With the flag off and Proxi not set, the route still falls back to the preconfigured kind, and
  // the user and password are dropped.
  s.DefaultConnect = false;
  s.User = "user";
  s.Pass = "secret";
  const ProxyRoute route = ChooseProxyRoute(s, "www.freedb.org");
  EXPECT_EQ(route.kind, ProxyRoute::Kind::kPreconfigured);
  EXPECT_TRUE(route.user.isEmpty());
  EXPECT_TRUE(route.password.isEmpty());
}

TEST(ProxyRouteTest, ProxyGetsItsCredentialsUnlessBypassed) {
  Settings s;
  s.DefaultConnect = false;
  s.Proxi = "proxy.example:3128";
  s.User = "user";
  s.Pass = "secret";
  // The first host below matches neither entry, as it has dots and another ending. "db.intranet"
  // matches the second entry only, since its dot rules out <local>.
  s.Bypass = "<local>;*.intranet";
  const ProxyRoute via = ChooseProxyRoute(s, "www.freedb.org");
  EXPECT_EQ(via.kind, ProxyRoute::Kind::kProxy);
  EXPECT_EQ(via.proxy, QByteArray("proxy.example:3128"));
  EXPECT_EQ(via.user, QByteArray("user"));
  EXPECT_EQ(via.password, QByteArray("secret"));

  // Same settings, other host: the choice is made for each host, and a bypassed one must not carry
  // the proxy's credentials.
  const ProxyRoute direct = ChooseProxyRoute(s, "db.intranet");
  EXPECT_EQ(direct.kind, ProxyRoute::Kind::kDirect);
  EXPECT_TRUE(direct.proxy.isEmpty());
  EXPECT_TRUE(direct.user.isEmpty());
  EXPECT_TRUE(direct.password.isEmpty());
}

TEST(ProxyRouteTest, ProxyIsTheHttpEntryOfTheSetting) {
  Settings s;
  s.DefaultConnect = false;
  s.User = "user";
  s.Proxi = "proxy.example";
  // Port 80, where libcurl on its own would take 1080.
  EXPECT_EQ(ChooseProxyRoute(s, "www.freedb.org").proxy,
            QByteArray("proxy.example:80"));
  // Only Proxi changes between the three routes of this test. The ftp entry comes first here, yet
  // the http one is taken, without its "http=" mark.
  s.Proxi = "ftp=f.example:21;http=web.example:8080";
  const ProxyRoute via = ChooseProxyRoute(s, "www.freedb.org");
  EXPECT_EQ(via.kind, ProxyRoute::Kind::kProxy);
  EXPECT_EQ(via.proxy, QByteArray("web.example:8080"));
  EXPECT_EQ(via.user, QByteArray("user"));
  // A setting with a proxy for other schemes only: HTTP goes direct.
  s.Proxi = "ftp=f.example:21";
  // A setting without an entry for HTTP gives kDirect, unlike a Proxi that was never set, which
  // gives kPreconfigured. User is still "user" at this point, so the empty user below shows that
  // it was left out on purpose of the route.
  const ProxyRoute direct = ChooseProxyRoute(s, "www.freedb.org");
  EXPECT_EQ(direct.kind, ProxyRoute::Kind::kDirect);
  EXPECT_TRUE(direct.user.isEmpty());
}

}  // namespace
}  // namespace albumhound

/*
 * Checks how one proxy setting is reduced to the address used for HTTP. The setting may be a
 * single address or a list separated by semicolons or blanks, with entries optionally marked by
 * scheme. An entry marked http wins over a plain one, and a plain one is the fallback. The result
 * is empty when neither exists.
 */
#include "search/proxy_address.h"

#include <gtest/gtest.h>

#include <ostream>

namespace albumhound {
namespace {

struct AddressCase {
  const char* setting;
  const char* address;  // empty: no proxy for HTTP
};

// The quotes make settings that are empty or only blanks visible in a failure message.
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << '"' << c.setting << '"';
}

class HttpProxyAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HttpProxyAddressTest, PicksTheHttpEntryWithItsPort) {
  EXPECT_EQ(HttpProxyAddress(QByteArray(GetParam().setting)),
            QByteArray(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpProxyAddressTest,
    ::testing::Values(
        AddressCase{"proxy.example:3128", "proxy.example:3128"},
        // Without a port: 80, not libcurl's 1080.
        AddressCase{"proxy.example", "proxy.example:80"},
        AddressCase{"10.0.0.1", "10.0.0.1:80"},
        AddressCase{"[::1]", "[::1]:80"},
        AddressCase{"[::1]:8080", "[::1]:8080"},
        AddressCase{"http://proxy.example", "http://proxy.example:80"},
        AddressCase{"HTTP://proxy.example/", "HTTP://proxy.example:80/"},
        AddressCase{"http://proxy.example:8000", "http://proxy.example:8000"},
        AddressCase{"socks5://proxy.example", "socks5://proxy.example"},
        // The list form: the entry for http, whatever its place or case.
        AddressCase{"http=web.example:8080", "web.example:8080"},
        AddressCase{"ftp=f.example:21;http=web.example:8080;https=s:443",
                    "web.example:8080"},
        AddressCase{"https=s.example:443 HTTP=web.example", "web.example:80"},
        AddressCase{"http=http://web.example", "http://web.example:80"},
        // Else the first plain one.
        AddressCase{"ftp=f.example:21;first.example;second.example:9",
                    "first.example:80"},
        AddressCase{"first.example:9 http=web.example:1", "web.example:1"},
        AddressCase{" ;;proxy.example:3128; ", "proxy.example:3128"},
        AddressCase{"http=;plain.example:3", "plain.example:3"},
        // No entry for http at all.
        AddressCase{"ftp=f.example:21", ""},
        AddressCase{"https=s.example:443;socks=s.example:1080", ""},
        AddressCase{" ; ", ""}, AddressCase{"", ""}));

}  // namespace
}  // namespace albumhound

// The query builder, the proxy choice and the bypass list on arbitrary words
// and host names.
//
// Byte 0: bit 0 the search mode, bit 1 DefaultConnect, bit 2 the code page
// (windows-1251, else UTF-8). Then pieces separated by zero bytes: search
// words, Proxi, Bypass, User, Pass, a host name, a whole URL, a page number.
//
// Checked: nothing that reaches libcurl can break the request line or add a
// header: the URL holds no blank or control byte, its host is a plain host
// name, the proxy address holds no blank or control byte and the proxy
// credentials no line break; the search host is always reached; a bypass
// entry that is the host itself matches it.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "common/code_page.h"
#include "common/text.h"
#include "search/fetch_request.h"
#include "search/proxy_address.h"
#include "search/proxy_bypass.h"
#include "search/search_mode.h"
#include "search/search_query.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace albumhound::fuzz {
namespace {

bool BreaksRequestLine(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

bool HasAny(const QByteArray& text, bool (*bad)(char)) {
  for (char c : text) {
    if (bad(c)) return true;
  }
  return false;
}

bool IsLineBreakOrNul(char c) { return c == '\r' || c == '\n' || c == '\0'; }

bool IsPlainHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

QByteArray AsciiUpper(QByteArray text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Whether `route` would hand libcurl something that breaks a request line.
bool UnsafeProxy(const ProxyRoute& route) {
  return route.kind == ProxyRoute::Kind::kProxy &&
         (HasAny(route.proxy, BreaksRequestLine) ||
          HasAny(route.user, IsLineBreakOrNul) ||
          HasAny(route.password, IsLineBreakOrNul));
}

// Checks one planned request; returns whether there was one.
bool CheckPlan(const Settings& settings, const QByteArray& url) {
  const std::optional<FetchRequest> plan = PlanFetchRequest(settings, url);
  if (!plan) return false;
  Check(!plan->host.isEmpty(), "empty host");
  for (char c : plan->host) Check(IsPlainHostChar(c), "host not plain");
  Check(plan->url.startsWith("http://" + plan->host + ":80/"),
        "URL not on the host");
  Check(!HasAny(plan->url, BreaksRequestLine), "URL breaks the request line");
  Check(!plan->url.contains('#'), "fragment sent");
  const ProxyRoute& route = plan->route;
  if (route.kind == ProxyRoute::Kind::kProxy) {
    Check(!route.proxy.isEmpty(), "empty proxy");
    Check(!HasAny(route.proxy, BreaksRequestLine), "proxy address unsafe");
    Check(!HasAny(route.user, IsLineBreakOrNul), "proxy user unsafe");
    Check(!HasAny(route.password, IsLineBreakOrNul), "proxy password unsafe");
  } else {
    Check(route.user.isEmpty() && route.password.isEmpty(),
          "credentials without a proxy");
  }
  if (settings.DefaultConnect || settings.Proxi.isEmpty()) {
    Check(route.kind == ProxyRoute::Kind::kPreconfigured, "own proxy used");
  }
  return true;
}

}  // namespace
}  // namespace albumhound::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace albumhound;
  using namespace albumhound::fuzz;
  if (size == 0) return 0;
  SetCodePageForTesting((data[0] & 4) ? QByteArray("windows-1251")
                                      : QByteArray("UTF-8"));
  const SearchMode mode =
      (data[0] & 1) ? SearchMode::kTitle : SearchMode::kArtist;
  Pieces pieces(data + 1, size - 1);
  const QString words = QString::fromUtf8(pieces.Next());
  Settings settings;
  settings.DefaultConnect = (data[0] & 2) != 0;
  settings.Proxi = pieces.Next();
  settings.Bypass = pieces.Next();
  settings.User = pieces.Next();
  settings.Pass = pieces.Next();
  const QByteArray host = pieces.Next();
  const QByteArray raw_url = pieces.Next();
  const int page = TextToInt(pieces.Next());

  // The search host is reached unless the proxy settings are refused.
  const bool refused =
      UnsafeProxy(ChooseProxyRoute(settings, SearchHost().toLatin1()));
  const QString first = BuildSearchUrl(words, mode);
  Check(CheckPlan(settings, ToAnsi(first)) != refused,
        "search host reached only if the proxy is safe");
  if (page >= 2) {
    Check(CheckPlan(settings, ToAnsi(PageUrl(first, page))) != refused,
          "later page reached only if the proxy is safe");
  }
  CheckPlan(settings, raw_url);
  if (!host.isEmpty()) CheckPlan(settings, "http://" + host + "/x");

  MatchesBypassList(settings.Bypass, host);
  bool plain = !host.isEmpty();
  for (char c : host) plain = plain && IsPlainHostChar(c);
  if (plain) {
    Check(MatchesBypassList(host, host), "host not matched by itself");
    Check(MatchesBypassList("other.example;" + AsciiUpper(host), host),
          "host not matched by its entry");
  }
  HttpProxyAddress(settings.Proxi);
  return 0;
}

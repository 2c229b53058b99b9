/*
 * Decides how a request reaches its host. ChooseProxyRoute checks the settings first, then the
 * proxy address, then the bypass list, whose entries are matched one by one as wildcards.
 */
#include "search/proxy_bypass.h"

#include "search/proxy_address.h"

namespace albumhound {
namespace {

// Folds A to Z only, whatever the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool IsSeparator(char c) {
  return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Glob match of the whole text, "*" only; backtracks to the last star, so
// the cost stays linear times the number of stars.
bool WildcardMatch(const QByteArray& pattern, const QByteArray& text) {
  qsizetype p = 0, t = 0, star = -1, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star takes nothing at first; `resume` marks where the text it may still take begins.
      star = p++;
      resume = t;
    } else if (p < pattern.size() &&
               LowerAscii(pattern[p]) == LowerAscii(text[t])) {
      ++p;
      ++t;
    } else if (star >= 0) {
      // On a mismatch the last star takes one more character. "*ab" against "aab" fails at the
      // second "a", restarts there and matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means no match: "host" does not match "hos".
  return p == pattern.size();
}

bool MatchesEntry(const QByteArray& entry, const QByteArray& host) {
  if (entry.compare("<local>", Qt::CaseInsensitive) == 0) {
    // An empty host has no dot either, but does not count as local.
    return !host.isEmpty() && !host.contains('.');
  }
  return WildcardMatch(entry, host);
}

}  // namespace

bool MatchesBypassList(const QByteArray& bypass, const QByteArray& host) {
  qsizetype i = 0;
  while (i < bypass.size()) {
    while (i < bypass.size() && IsSeparator(bypass[i])) ++i;
    qsizetype end = i;
    while (end < bypass.size() && !IsSeparator(bypass[end])) ++end;
    if (end > i && MatchesEntry(bypass.mid(i, end - i), host)) return true;
    i = end;
  }
  return false;
}

ProxyRoute ChooseProxyRoute(const Settings& settings, const QByteArray& host) {
  ProxyRoute route;
  // The route still has its default kind, kPreconfigured, and no credentials.
  if (settings.DefaultConnect || settings.Proxi.isEmpty()) return route;
  const QByteArray proxy = HttpProxyAddress(settings.Proxi);
  if (proxy.isEmpty() || MatchesBypassList(settings.Bypass, host)) {
    // Credentials stay unset here, since no proxy is there to receive them.
    route.kind = ProxyRoute::Kind::kDirect;
    return route;
  }
  route.kind = ProxyRoute::Kind::kProxy;
  route.proxy = proxy;
  route.user = settings.User;
  route.password = settings.Pass;
  return route;
}

}  // namespace albumhound

#ifndef ALBUMHOUND_SEARCH_PROXY_BYPASS_H_
#define ALBUMHOUND_SEARCH_PROXY_BYPASS_H_

#include <QByteArray>

#include "settings/settings.h"

namespace albumhound {

// Whether `host` matches the bypass list `bypass`, written the Windows way:
// entries separated by ";" or white space, "*" standing for any run of
// characters (also none, also dots), letters compared without case, and the
// entry "<local>" matching every host name without a dot. An entry matches
// the whole host name. An empty list matches nothing.
bool MatchesBypassList(const QByteArray& bypass, const QByteArray& host);

// How a page request reaches `host`.
struct ProxyRoute {
  enum class Kind {
    kPreconfigured,  // the system's settings (the proxy environment variables)
    kProxy,          // through `proxy`
    kDirect,         // our proxy is bypassed: straight to the host
  };
  Kind kind = Kind::kPreconfigured;
  QByteArray proxy;     // HttpProxyAddress of Proxi, for kProxy only
  QByteArray user;      // proxy credentials, for kProxy only; never sent to
  QByteArray password;  // the origin server
};

// The proxy choice for one request: the preconfigured settings when
// DefaultConnect is on or Proxi is empty (then no credentials at all),
// otherwise the HTTP proxy that Proxi names (HttpProxyAddress) with User and
// Pass, unless the bypass list names `host` or Proxi names no proxy for HTTP:
// then straight to the host.
ProxyRoute ChooseProxyRoute(const Settings& settings, const QByteArray& host);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_PROXY_BYPASS_H_

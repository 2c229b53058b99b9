#ifndef ALBUMHOUND_SEARCH_FETCH_REQUEST_H_
#define ALBUMHOUND_SEARCH_FETCH_REQUEST_H_

#include <QByteArray>
#include <optional>

#include "search/proxy_bypass.h"
#include "settings/settings.h"

namespace albumhound {

// The HTTP request for one page, decided before any network work.
struct FetchRequest {
  QByteArray host;
  // The URL handed to libcurl: "http://HOST:80/" and the object name up to
  // its fragment (from the first "#"; the search words carry theirs as
  // "%23"), byte for byte except that bytes which would break the request
  // line (control bytes, blank, DEL) are percent-encoded. libcurl sends it in
  // origin form or, to a proxy, in absolute form.
  QByteArray url;
  ProxyRoute route;
};

// Plans the GET of `url` (8-bit, as built by BuildSearchUrl/PageUrl) under
// `settings`. Empty when the URL's host is not a plain host name (letters,
// digits, "-", "." and "_"), so that nothing in the URL can redirect the
// connection elsewhere; the fetch then fails as for an unknown host. Empty as
// well when the request would go through our proxy and its address holds a
// blank or control byte, or the proxy user or password a CR, LF or zero
// byte: they would reach the proxy as extra request lines or cut short.
std::optional<FetchRequest> PlanFetchRequest(const Settings& settings,
                                             const QByteArray& url);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_FETCH_REQUEST_H_

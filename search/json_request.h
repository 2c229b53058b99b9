#ifndef ALBUMHOUND_SEARCH_JSON_REQUEST_H_
#define ALBUMHOUND_SEARCH_JSON_REQUEST_H_

#include <QByteArray>
#include <optional>

#include "search/fetch_request.h"
#include "settings/settings.h"

namespace albumhound {

// Plans the GET of a web service URL (http or https, with a plain host name
// or an IPv4 address and an optional port) under the proxy settings, as for
// a result page. The URL is handed on as it is. Empty for any other URL,
// also one with a user name or a byte that would break the request line.
std::optional<FetchRequest> PlanJsonRequest(const Settings& settings,
                                            const QByteArray& url);

// "Albumhound/VERSION ( CONTACT )", the contact as built in (CMake cache
// variable ALBUMHOUND_CONTACT); "Albumhound/VERSION" when it is empty.
QByteArray ServiceUserAgent();
// The same with the contact of `settings`.
QByteArray ServiceUserAgent(const Settings& settings);
// The same for a given version and contact. Control characters of the
// contact become blanks, so it cannot end the header line.
QByteArray ServiceUserAgent(const QByteArray& version,
                            const QByteArray& contact);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_JSON_REQUEST_H_

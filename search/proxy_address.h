#ifndef ALBUMHOUND_SEARCH_PROXY_ADDRESS_H_
#define ALBUMHOUND_SEARCH_PROXY_ADDRESS_H_

#include <QByteArray>

namespace albumhound {

// The proxy for HTTP named by a proxy setting written the Windows way: one
// address ("host", "host:port") or a list of entries separated by ";" or
// white space, each "scheme=address" or a plain address. The entry for
// "http" wins (the scheme compared without case), else the first plain one;
// empty when there is neither ("ftp=host:21" alone): HTTP then needs no
// proxy. An address without a port gets port 80, as the platform's HTTP layer
// gave it, also after "http://"; one with another scheme ("socks5://host") is
// left to libcurl as it is.
QByteArray HttpProxyAddress(const QByteArray& proxy_setting);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_PROXY_ADDRESS_H_

#ifndef ALBUMHOUND_SEARCH_SEARCH_QUERY_H_
#define ALBUMHOUND_SEARCH_SEARCH_QUERY_H_

#include <QByteArray>
#include <QString>

#include "search/search_mode.h"

namespace albumhound {

// The web host of the CD database search, as compiled in.
QString SearchHost();

// The URL of the first result page: every blank of `words` becomes "+" and
// every "#" "%23", nothing else is changed or escaped. `words` arrive with
// runs of blanks already collapsed.
QString BuildSearchUrl(const QString& words, SearchMode mode);

// The URL of result page `page_number` (2 or more): the first-page URL
// followed by "&page=", the number and the fragment "#fdbsr".
QString PageUrl(const QString& first_url, int page_number);

// The host part of an 8-bit URL: without the leading scheme, the text before
// the first "/"; the whole remainder when there is no "/" or it starts with
// one.
QByteArray HostOf(const QByteArray& url);

// What follows the host and the one byte after it (the "/" that ends the
// host): "freedb_search.php?words=..." for a URL of BuildSearchUrl. Empty when
// the host is the end of the URL. The host is found after the scheme that
// HostOf skipped.
QByteArray ObjectNameOf(const QByteArray& url);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_QUERY_H_

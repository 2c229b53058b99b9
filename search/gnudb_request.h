#ifndef ALBUMHOUND_SEARCH_GNUDB_REQUEST_H_
#define ALBUMHOUND_SEARCH_GNUDB_REQUEST_H_

#include <QByteArray>
#include <QString>

namespace albumhound {

// gnudb serves only clients that send their user's e-mail address: an
// address, trimmed, with one "@" between a name and a domain and no blank
// or control character.
bool IsUsableContact(const QByteArray& contact);

// Request URLs below `base` (as CheckedServiceBase gives it).
// The search: "BASE/search/W1+W2" for page 1, then "?page=N"; each blank
// separated word percent-encoded (UTF-8).
QByteArray GnudbSearchUrl(const QByteArray& base, const QString& words,
                          int page);
// The entry as the result page links it: "BASE/gnudb/CATEGORY/DISCID".
QByteArray GnudbEntryUrl(const QByteArray& base, const QString& category,
                         const QString& disc_id);
// The CDDB read over HTTP, with the user's address as the hello's user:
// "BASE/~cddb/cddb.cgi?cmd=cddb+read+CATEGORY+DISCID&hello=USER+localhost+
// Albumhound+VERSION&proto=6". The address is percent-encoded.
QByteArray GnudbReadUrl(const QByteArray& base, const QString& category,
                        const QString& disc_id, const QByteArray& contact);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_GNUDB_REQUEST_H_

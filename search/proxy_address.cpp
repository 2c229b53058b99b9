/*
 * Picks the HTTP proxy out of a proxy setting. The setting is cut into entries, one of them is
 * chosen by its scheme, and WithPort completes the address.
 */
#include "search/proxy_address.h"

#include <QList>

namespace albumhound {
namespace {

bool IsSeparator(char c) {
  return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QList<QByteArray> Entries(const QByteArray& list) {
  QList<QByteArray> entries;
  qsizetype i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsSeparator(list[i])) ++i;
    qsizetype end = i;
    while (end < list.size() && !IsSeparator(list[end])) ++end;
    // Separators in a row, or at either end, produce no empty entries.
    if (end > i) entries.append(list.mid(i, end - i));
    i = end;
  }
  return entries;
}

// `address` with ":80" after its host when it names no port.
QByteArray WithPort(const QByteArray& address) {
  qsizetype host = 0;
  const qsizetype scheme_end = address.indexOf("://");
  if (scheme_end >= 0) {
    if (address.left(scheme_end).compare("http", Qt::CaseInsensitive) != 0) {
      return address;
    }
    host = scheme_end + 3;
  }
  qsizetype host_end = address.indexOf('/', host);
  if (host_end < 0) host_end = address.size();
  const QByteArray host_part = address.mid(host, host_end - host);
  if (host_part.isEmpty()) return address;
  // "[::1]" is an address of its own; "[::1]:8080" has a port.
  const qsizetype bracket = host_part.lastIndexOf(']');
  // Without a bracket lastIndexOf gives -1, so the search for the colon starts at 0.
  const bool has_port = host_part.indexOf(':', bracket + 1) >= 0;
  if (has_port) return address;
  QByteArray out = address;
  out.insert(host_end, ":80");
  return out;
}

}  // namespace

QByteArray HttpProxyAddress(const QByteArray& proxy_setting) {
  QByteArray plain;
  bool have_plain = false;
  for (const QByteArray& entry : Entries(proxy_setting)) {
    const qsizetype equals = entry.indexOf('=');
    if (equals < 0) {
      // Only remembered, as an "http=" entry may still follow: "a:1;http=b" gives "b:80".
      if (!have_plain) {
        plain = entry;
        have_plain = true;
      }
      continue;
    }
    if (entry.left(equals).compare("http", Qt::CaseInsensitive) == 0) {
      const QByteArray address = entry.mid(equals + 1);
      // An "http=" without an address is passed over, and the search goes on.
      if (!address.isEmpty()) return WithPort(address);
    }
  }
  return have_plain ? WithPort(plain) : QByteArray();
}

}  // namespace albumhound

/*
 * Builds the gnudb request URLs by joining separately encoded parts to a base. Encoding each part
 * alone keeps the "+", "&" and "/" that structure the URL apart from the same characters in the
 * data. GnudbReadUrl does not check the contact, so callers run IsUsableContact first.
 */
#include "search/gnudb_request.h"

#include <QStringList>
#include <QUrl>

#include "common/version.h"

namespace albumhound {

bool IsUsableContact(const QByteArray& contact) {
  const QByteArray address = contact.trimmed();
  const qsizetype at = address.indexOf('@');
  // `at` is -1 without an "@" and 0 without a name before it; both fail.
  if (at <= 0 || at == address.size() - 1 || address.count('@') != 1) {
    return false;
  }
  for (char c : address) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return false;
  }
  return true;
}

QByteArray GnudbSearchUrl(const QByteArray& base, const QString& words,
                          int page) {
  QByteArrayList encoded;
  // "AC/DC live" becomes "AC%2FDC+live"; repeated blanks add no empty words.
  for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
    encoded.append(QUrl::toPercentEncoding(word));
  }
  QByteArray url = base + "/search/" + encoded.join('+');
  if (page > 1) url += "?page=" + QByteArray::number(page);
  return url;
}

QByteArray GnudbEntryUrl(const QByteArray& base, const QString& category,
                         const QString& disc_id) {
  return base + "/gnudb/" + QUrl::toPercentEncoding(category) + '/' +
         QUrl::toPercentEncoding(disc_id);
}

QByteArray GnudbReadUrl(const QByteArray& base, const QString& category,
                        const QString& disc_id, const QByteArray& contact) {
  return base + "/~cddb/cddb.cgi?cmd=cddb+read+" +
         QUrl::toPercentEncoding(category) + '+' +
         QUrl::toPercentEncoding(disc_id) + "&hello=" +
         QUrl::toPercentEncoding(QString::fromUtf8(contact.trimmed())) +
         "+localhost+Albumhound+" +
         QUrl::toPercentEncoding(QString::fromLatin1(kVersion)) + "&proto=6";
}

}  // namespace albumhound

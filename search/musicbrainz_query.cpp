/*
 * Builds the request URLs for the MusicBrainz web service from a base, search words and ids.
 * Search text is escaped twice, in this order: WordsQuery escapes it for Lucene, then QueryValue
 * percent-encodes the finished query for the URL. Ids are not encoded but have to pass
 * IsMusicBrainzId. An empty result means that no request can be made.
 */
#include "search/musicbrainz_query.h"

#include <QUrl>

namespace albumhound {
namespace {

bool IsLuceneSpecial(QChar c) {
  static constexpr char16_t kSpecial[] = u"+-&|!(){}[]^\"~*?:\\/";
  for (char16_t s : kSpecial) {
    // The array ends in the literal's own NUL, which must not make a NUL in the text count as
    // special.
    if (s != 0 && c.unicode() == s) return true;
  }
  return false;
}

QByteArray QueryValue(const QString& text) {
  return QUrl::toPercentEncoding(text);
}

QByteArray Service(const QByteArray& base, const char* rest) {
  return base + QByteArrayLiteral("/ws/2/") + QByteArray(rest);
}

}  // namespace

QString EscapeLucene(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    if (IsLuceneSpecial(c)) out.append(u'\\');
    out.append(c);
  }
  return out;
}

QString WordsQuery(const QStringList& fields, const QString& words) {
  QStringList terms;
  for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
    // Escaping leaves these words as they are, since they hold no special character. "Guns AND
    // Roses" gives "(Guns AND and AND Roses)", where the lower-case one is a plain search word.
    const bool is_operator = word == QLatin1String("AND") ||
                             word == QLatin1String("OR") ||
                             word == QLatin1String("NOT");
    terms.append(EscapeLucene(is_operator ? word.toLower() : word));
  }
  // Empty parentheses are no valid Lucene group, so a text without words gives a quoted empty
  // phrase.
  const QString group = terms.isEmpty()
                            ? QStringLiteral("\"\"")
                            : u'(' + terms.join(QStringLiteral(" AND ")) + u')';
  QStringList parts;
  for (const QString& field : fields) parts.append(field + u':' + group);
  return parts.join(QStringLiteral(" OR "));
}

QByteArray CheckedServiceBase(const QByteArray& base) {
  const QUrl url(QString::fromUtf8(base.trimmed()), QUrl::StrictMode);
  if (!url.isValid()) return QByteArray();
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return QByteArray();
  }
  // The service path is appended as text, so after a "?" or "#" it would end up in the query or
  // fragment.
  if (url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
      url.hasFragment()) {
    return QByteArray();
  }
  // Service puts its own "/" in front, so all trailing ones go: a path "/mb//" becomes "/mb".
  QByteArray out = url.toEncoded(QUrl::FullyEncoded);
  while (out.endsWith('/')) out.chop(1);
  return out;
}

bool IsMusicBrainzId(const QString& id) {
  if (id.size() != 36) return false;
  for (qsizetype i = 0; i < id.size(); ++i) {
    const char16_t c = id[i].unicode();
    // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23. Only ASCII passes, so
    // the toLatin1 calls below lose nothing.
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place) {
      if (c != u'-') return false;
      continue;
    }
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                     (c >= u'A' && c <= u'F');
    if (!hex) return false;
  }
  return true;
}

QByteArray ArtistSearchUrl(const QByteArray& base, const QString& words,
                           int limit) {
  if (base.isEmpty()) return QByteArray();
  // The whole query is encoded as one value, so an "&" in the words cannot start a new parameter.
  return Service(base, "artist?query=") +
         QueryValue(
             WordsQuery({QStringLiteral("artist"), QStringLiteral("alias"),
                         QStringLiteral("sortname")},
                        words)) +
         QByteArrayLiteral("&limit=") + QByteArray::number(limit) +
         QByteArrayLiteral("&fmt=json");
}

QByteArray ReleaseSearchUrl(const QByteArray& base, const QString& words,
                            int limit) {
  if (base.isEmpty()) return QByteArray();
  return Service(base, "release?query=") +
         QueryValue(WordsQuery({QStringLiteral("release")}, words)) +
         QByteArrayLiteral("&limit=") + QByteArray::number(limit) +
         QByteArrayLiteral("&fmt=json");
}

QByteArray ArtistReleasesUrl(const QByteArray& base, const QString& artist_id,
                             int offset) {
  if (base.isEmpty() || !IsMusicBrainzId(artist_id)) return QByteArray();
  // The recordings asked for here fill the track lists, and the release groups give the ids and
  // types that editions are grouped by.
  return Service(base, "release?artist=") + artist_id.toLatin1() +
         QByteArrayLiteral(
             "&inc=recordings+release-groups+media+artist-credits+genres"
             "&type=album&limit=") +
         QByteArray::number(kMusicBrainzPageSize) +
         QByteArrayLiteral("&offset=") + QByteArray::number(offset) +
         QByteArrayLiteral("&fmt=json");
}

QByteArray ReleaseLookupUrl(const QByteArray& base, const QString& release_id) {
  if (base.isEmpty() || !IsMusicBrainzId(release_id)) return QByteArray();
  return Service(base, "release/") + release_id.toLatin1() +
         QByteArrayLiteral(
             "?inc=recordings+artist-credits+release-groups+media+genres"
             "&fmt=json");
}

}  // namespace albumhound

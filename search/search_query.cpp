#include "search/search_query.h"

namespace albumhound {

QString SearchHost() { return QStringLiteral(ALBUMHOUND_SEARCH_HOST); }

QString BuildSearchUrl(const QString& words, SearchMode mode) {
  QString plus_words = words;
  plus_words.replace(u' ', u'+');
  // A "#" would start the fragment: the server would see neither the rest
  // of the words nor any later key ("C#", "Guns # Roses").
  plus_words.replace(u'#', QStringLiteral("%23"));
  QString url = QStringLiteral("http://") + SearchHost() +
                QStringLiteral("/freedb_search.php?words=") + plus_words +
                QStringLiteral("&allfields=") + QStringLiteral("NO");
  switch (mode) {
    case SearchMode::kArtist:
      url += QStringLiteral("&fields[]=artist");
      break;
    case SearchMode::kTitle:
      url += QStringLiteral("&fields[]=title");
      break;
    case SearchMode::kNeither:
      break;
  }
  url += QStringLiteral("&allcats=YES&grouping=none");
  return url;
}

QString PageUrl(const QString& first_url, int page_number) {
  return first_url + QStringLiteral("&page=") + QString::number(page_number) +
         QStringLiteral("#fdbsr");
}

QByteArray HostOf(const QByteArray& url) {
  QByteArray s = url;
  // The scheme is expected at the start; only its presence is checked.
  if (s.contains("http://")) s.remove(0, 7);
  const qsizetype slash = s.indexOf('/');
  QByteArray host = slash < 0 ? QByteArray() : s.left(slash);
  if (host.isEmpty()) host = s;
  return host;
}

QByteArray ObjectNameOf(const QByteArray& url) {
  const QByteArray host = HostOf(url);
  // The host is looked for where HostOf took it from, after the seven bytes
  // it dropped: a host such as "h" also occurs inside "http://".
  const qsizetype at = url.indexOf(host, url.contains("http://") ? 7 : 0);
  if (host.isEmpty() || at < 0) return QByteArray();
  return url.mid(at + host.size() + 1);
}

}  // namespace albumhound

#ifndef ALBUMHOUND_SEARCH_GNUDB_PAGE_H_
#define ALBUMHOUND_SEARCH_GNUDB_PAGE_H_

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace albumhound {

// One album of a gnudb result page, each over three lines:
//   <a href="http://www.gnudb.org/cd/ro920b810c"><b>Catharsis /
//   Imago</b></a><br> Tracks: 12, total time: 49:07, year: 2002, genre:
//   Metal<br> <a href="http://www.gnudb.org/gnudb/rock/920b810c"
//   target=_blank>Discid: rock / 920b810c</a><br>
// Texts with the page's HTML escapes undone; the link's host is not kept.
struct GnudbHit {
  QString artist;    // the heading before " / ", or all of it
  QString title;     // after it, or all of it
  QString category;  // lower-case letters only
  QString disc_id;   // eight hex digits
  QString year;
  QString genre;
  QString total_time;
};

// A result page: "<h2>Search Results, 3486 albums found:</h2>" and its hits.
struct GnudbPage {
  qint64 count = 0;            // the albums the heading announces
  std::vector<GnudbHit> hits;  // those with a well-formed disc id only
};

// Reads a result page (UTF-8); empty when it has no results heading, so it
// is something else than a result (an error page, a notice).
std::optional<GnudbPage> ReadGnudbPage(const QByteArray& page);

// The words of a page that is no result page, as a reader sees them: the
// text without markup, its lines joined by " / ", at most kNoticeLength
// characters. Empty when it holds no text.
QString NoticeText(const QByteArray& page);
inline constexpr int kNoticeLength = 200;

// `text` with the HTML escapes a page uses ("&amp;", "&#39;", "&#x27;",
// ...) undone; an unknown one stays as it is.
QString UnescapeHtml(const QString& text);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_GNUDB_PAGE_H_

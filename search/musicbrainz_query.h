#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_QUERY_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_QUERY_H_

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace albumhound {

// Releases asked for per browse page; the service gives at most this many.
inline constexpr int kMusicBrainzPageSize = 100;

// `text` with every character that Lucene's query syntax gives a meaning
// (+ - && || ! ( ) { } [ ] ^ " ~ * ? : \ /) escaped by a backslash.
QString EscapeLucene(const QString& text);

// The blank-separated words, each escaped, all of them required in any one
// of `fields`, in any order: "f1:(w1 AND w2) OR f2:(w1 AND w2)". A word that
// Lucene would read as an operator (AND, OR, NOT) goes in lower case, which
// the service's case-blind match finds alike.
QString WordsQuery(const QStringList& fields, const QString& words);

// The base URL of the web service (MusicBrainzUrl) checked and without a
// trailing "/": http or https, a host, no user name, query or fragment.
// Empty when `base` is not such a URL, so that a setting cannot send the
// requests anywhere but to a web server's path.
QByteArray CheckedServiceBase(const QByteArray& base);

// A MusicBrainz id: 36 characters, hex digits and "-" in the 8-4-4-4-12
// form. Ids from an answer go into request paths only when they pass.
bool IsMusicBrainzId(const QString& id);

// Request URLs below `base` (as CheckedServiceBase gives it) + "/ws/2/",
// every one with fmt=json. Empty when `base` is empty or an id is not one.
// An artist is searched by its name, its aliases and its sort name.
QByteArray ArtistSearchUrl(const QByteArray& base, const QString& words,
                           int limit);
QByteArray ReleaseSearchUrl(const QByteArray& base, const QString& words,
                            int limit);
// The albums of an artist, of every status (the representative edition is
// chosen from them all), with their tracks, release groups and media,
// kMusicBrainzPageSize from `offset` on (the service gives fewer when they hold
// more than 500 tracks).
QByteArray ArtistReleasesUrl(const QByteArray& base, const QString& artist_id,
                             int offset);
QByteArray ReleaseLookupUrl(const QByteArray& base, const QString& release_id);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_QUERY_H_

#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_WORDS_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_WORDS_H_

#include <QString>
#include <QStringList>

namespace albumhound {

// The word test of the MusicBrainz source. The service matches words
// without regard to accents or to its typographic punctuation, so the test
// does the same, or it would throw away what the service found ("bjork"
// finds Björk).

// `text` compared as the service compares it: letter case folded per
// character, accents dropped (canonical decomposition without its marks),
// and the typographic quotes, dashes and the ellipsis (’ ‘ ‐ ‑ ‒ – — …) in
// their plain forms (' ' - - - - - ...).
QString FoldMusicBrainzText(const QString& text);

// Whether one of `names` holds every one of `words`, both sides folded by
// FoldMusicBrainzText. No words pass any name.
bool PassesMusicBrainzWordTest(const QStringList& words,
                               const QStringList& names);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_WORDS_H_

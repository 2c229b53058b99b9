#ifndef ALBUMHOUND_SEARCH_RESULT_FILTER_H_
#define ALBUMHOUND_SEARCH_RESULT_FILTER_H_

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "catalogue/catalogue_tree.h"
#include "search/search_run.h"
#include "search/search_window.h"

namespace albumhound {

// Two track times are equal when they differ by at most this many seconds.
inline constexpr int kTrackTimeTolerance = 6;

// Deletes `node` and clears run.KeepParsing when a word of the window's
// search text is missing from its cell 0; then removes childless artists.
void ApplyWordTest(SearchWindow& window, SearchRun& run, CatalogueNode* node);
// The search words, folded with FoldCase; blank runs count as one blank and a
// leading blank gives no words.
QStringList SplitSearchWords(QString text);
// Deletes every top-level node without children.
void RemoveEmptyArtists(CatalogueTree& tree);
// Within each artist, deletes albums whose track times repeat an earlier
// album's (same track count, every time within the tolerance).
void RemoveDuplicateAlbums(SearchWindow& window);
bool SameTrackTimes(const CatalogueTree& tree, const CatalogueNode* a,
                    const CatalogueNode* b);
// "h:m:s", "m:s" or "m" in whole seconds.
int TimeToSeconds(QByteArray text);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_RESULT_FILTER_H_

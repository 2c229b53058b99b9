#ifndef ALBUMHOUND_BENCH_LITERAL_READER_H_
#define ALBUMHOUND_BENCH_LITERAL_READER_H_

#include <QByteArray>
#include <vector>

namespace albumhound::bench {

// The page reading exactly as first designed, the yardstick of the page
// benchmarks: every cut converts and folds the whole remaining text and
// takes the position in the wide text as a byte position.
struct LiteralTrack {
  QByteArray number;
  QByteArray title;
  QByteArray time;
};

struct LiteralAlbum {
  QByteArray artist;
  QByteArray title;
  QByteArray track_count;
  QByteArray total_time;
  QByteArray year;
  QByteArray genre;
  std::vector<LiteralTrack> tracks;
};

bool LiteralSkipToList(QByteArray& page);
int LiteralReadResultCount(QByteArray& page);
int LiteralReadPageCount(QByteArray& page);
// Reads the next album block; false when it does not make an album.
bool LiteralReadNextAlbum(QByteArray& page, LiteralAlbum* album);

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_LITERAL_READER_H_

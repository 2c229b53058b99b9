#ifndef ALBUMHOUND_PARSE_RESULT_LIST_H_
#define ALBUMHOUND_PARSE_RESULT_LIST_H_

#include <QByteArray>

#include "parse/album_entry.h"
#include "parse/html_text.h"

namespace albumhound {

// Header readers; each consumes the page up to and including its marker.
// Drops the page through "One list" and the byte after it; false (page
// unchanged) when the marker is missing.
bool SkipToList(QByteArray& page);
// The count before " result(s) found displayed on"; 0 when it is missing.
int ReadResultCount(QByteArray& page);
// The number before "page(s)."; 0 when it is missing.
int ReadPageCount(QByteArray& page);

// How far AlbumReader::ReadNext got with one block.
enum class AlbumRead {
  kNoHeading,  // no heading table, or an empty heading cell
  kHeading,    // Artist and Title read; the rest did not make an album
  kAlbum,      // a whole album, to be added
};

// Reads the album blocks of a page one after the other, from the front. What
// one block lacks is not looked for again in the blocks after it, so that
// reading a page costs a few passes over it at most, whatever it holds. The
// page must outlive the reader.
class AlbumReader {
 public:
  explicit AlbumReader(QByteArrayView page) : page_(page) {}

  // Reads the next block into `album`, which the caller may reuse from album
  // to album (its storage is kept). Every call consumes text, also when it
  // reads no album, as long as the rest of the page holds "<TABLE", ">" or
  // "</TABLE>" (in any case); once it holds none, no album can follow and a
  // call consumes nothing and reads kNoHeading, so a loop must not wait for
  // the page to be used up.
  AlbumRead ReadNext(AlbumEntry* album);
  // How many bytes of the page the blocks read so far took.
  qsizetype taken() const { return page_.taken(); }

 private:
  TextCuts page_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_RESULT_LIST_H_

#ifndef ALBUMHOUND_PARSE_ALBUM_READER_H_
#define ALBUMHOUND_PARSE_ALBUM_READER_H_

// ParseNextAlbum written once over the cutting primitive, like the element
// readers, so that the benchmark reads albums into the tree the same way over
// a reference primitive.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "common/text.h"
#include "parse/album_details.h"
#include "parse/album_entry.h"
#include "parse/html_readers.h"
#include "parse/result_list.h"
#include "search/search_run.h"
#include "search/search_window.h"

namespace albumhound {

// The artist node (found or new) and the new album node of one album.
struct AlbumNodes {
  CatalogueNode* artist = nullptr;
  CatalogueNode* album = nullptr;
};

// Inserts the album under its artist, found with FindArtistNode or created,
// and sets their cells; the texts are as read from the page.
AlbumNodes InsertAlbumNodes(CatalogueTree& tree, const QByteArray& artist,
                            const QByteArray& title, const DetailViews& values);
// Appends a track node to `album`: cells 1, 0 and 2, and a record of
// *title, whose wide form is converted into the node's name cell. The record
// takes the storage of *title, which is left empty, perhaps with room.
void InsertTrackNode(CatalogueTree& tree, CatalogueNode* album, QString number,
                     QByteArray* title, QString time);
// The word test on the artist or album node, as the window's radio buttons
// say.
void TestAlbumWords(SearchWindow& window, SearchRun& run,
                    const AlbumNodes& nodes);

// One track row as the tree takes it.
struct TrackCells {
  QString number;
  QByteArray title;
  QString time;
};

// Storage kept from one album to the next, one spare per use (`Use` tells
// them apart). Each holder takes the spare for itself, so a nested reader
// gets storage of its own. Byte arrays from enormous pages are not kept.
template <typename T, int Use>
class Reused {
 public:
  Reused() { std::swap(value_, Spare()); }
  ~Reused() {
    if constexpr (std::is_same_v<T, QByteArray>) {
      if (value_.capacity() > kLargestKept) return;
    }
    std::swap(value_, Spare());
  }
  Reused(const Reused&) = delete;
  Reused& operator=(const Reused&) = delete;
  T* get() { return &value_; }

 private:
  static constexpr qsizetype kLargestKept = 1 << 20;

  static T& Spare() {
    thread_local T spare;
    return spare;
  }
  T value_;
};

// The track row's cells as the tree takes them.
inline void ReadTrackCells(const QByteArrayView row[3], TrackCells* track) {
  track->number = CellText(row[0], '.');
  CellBytesInto(row[1], '\0', &track->title);
  track->time = CellText(row[2]);
}

// The details table read without looking for its end first, where that
// gives what the cuts give: each row is read in one pass that also shows no
// "</TABLE>" comes before it, and the end is looked for after the last row.
// False, with `page` unchanged, where the table must be cut first.
inline bool ReadDetailsInOnePass(QByteArrayView& page, QByteArray* cell,
                                 DetailViews* values,
                                 std::vector<TrackCells>* rows) {
  using Readers = HtmlReaders<FastCut>;
  QByteArrayView rest = page;
  QByteArrayView inner;
  if (!Readers::NextOuterTableInner(rest, &inner) ||
      Readers::ReadDetailsInPlace(inner, cell, values) !=
          Readers::InPlace::kRead) {
    return false;
  }
  const int tracks = TextToInt(values->TrackCount);
  if (tracks == 0 || tracks > kMaxTrackCount) return false;
  rows->resize(tracks > 0 ? tracks : 0);
  for (TrackCells& track : *rows) {
    QByteArrayView row[3];
    if (!ReadRowCellsInOnePass(rest, row, /*before_table_end=*/true)) {
      return false;
    }
    ReadTrackCells(row, &track);
  }
  if (!Readers::SkipTableEnd(rest)) return false;
  page = rest;
  return true;
}

// Reads the next album block from the front of `page` and adds it to the
// window's tree, as ParseNextAlbum describes. All of the block is read before
// the tree changes.
template <typename Cutter>
void ParseNextAlbumWith(SearchWindow& window, SearchRun& run,
                        QByteArrayView& page) {
  using Readers = HtmlReaders<Cutter>;
  QByteArray artist;
  QByteArray title;
  if (!Readers::ReadHeading(page, &artist, &title)) return;
  window.SetStatusText(FoundStatus(title));

  Reused<QByteArray, 0> details_table;
  Reused<QByteArray, 1> details_cell;
  // All rows are read before the tree changes, as the page is read first and
  // added after.
  Reused<std::vector<TrackCells>, 2> cells;
  DetailViews values;
  bool read = false;
  if constexpr (std::is_same_v<Cutter, FastCut>) {
    read = ReadDetailsInOnePass(page, details_cell.get(), &values, cells.get());
  }
  if (!read) {
    QByteArrayView inner;
    QByteArrayView outer;
    Readers::NextOuterTableParts(page, &inner, &outer);
    QByteArrayView details;
    if (!Readers::ReadDetailParts(inner, outer, details_table.get(),
                                  details_cell.get(), &values, &details)) {
      return;
    }
    const int tracks = TextToInt(values.TrackCount);
    if (tracks == 0 || tracks > kMaxTrackCount) return;
    cells.get()->resize(tracks > 0 ? tracks : 0);
    for (TrackCells& track : *cells.get()) {
      QByteArrayView row[3];
      Readers::NextRowCells(details, row);
      ReadTrackCells(row, &track);
    }
  }
  CatalogueTree& tree = window.Tree();
  const AlbumNodes nodes = InsertAlbumNodes(tree, artist, title, values);
  for (TrackCells& track : *cells.get()) {
    // `cells` gets the room of released records for the next album.
    InsertTrackNode(tree, nodes.album, std::move(track.number), &track.title,
                    std::move(track.time));
  }
  TestAlbumWords(window, run, nodes);
}

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_ALBUM_READER_H_

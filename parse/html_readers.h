#ifndef ALBUMHOUND_PARSE_HTML_READERS_H_
#define ALBUMHOUND_PARSE_HTML_READERS_H_

// The element and album readers, written once over the cutting primitive so
// that the benchmark can run the same readers over a reference primitive.

#include <QByteArray>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/album_entry.h"
#include "parse/html_text.h"

namespace albumhound {

struct FastCut {
  static QByteArray Cut(QByteArray& text, const QByteArray& pattern) {
    return CutBefore(text, pattern);
  }
  static void Drop(QByteArray& text, const QByteArray& pattern) {
    DropThrough(text, pattern);
  }
};

// How far ReadAlbumBlock got.
enum class AlbumBlock {
  kNone,         // no heading: nothing to show
  kHeadingOnly,  // heading read, but no usable details: nothing to add
  kComplete,     // everything read: the album is to be added
};

template <typename Cutter>
struct HtmlReaders {
  static QByteArray NextTable(QByteArray& text) {
    Cutter::Drop(text, Open());
    Cutter::Drop(text, TagEnd());
    return Cutter::Cut(text, Close());
  }

  static QByteArray NextOuterTable(QByteArray& text) {
    Cutter::Drop(text, Open());
    Cutter::Drop(text, TagEnd());
    QByteArray first = Cutter::Cut(text, Close());
    first.append(Cutter::Cut(text, Close()));
    return first;
  }

  static QByteArray NextRow(QByteArray& text) {
    static const QByteArray open = QByteArrayLiteral("<TR");
    static const QByteArray close = QByteArrayLiteral("</TR>");
    Cutter::Drop(text, open);
    Cutter::Drop(text, TagEnd());
    return Cutter::Cut(text, close);
  }

  static QByteArray NextCell(QByteArray& text) {
    static const QByteArray open = QByteArrayLiteral("<TD");
    static const QByteArray close = QByteArrayLiteral("</TD>");
    Cutter::Drop(text, open);
    Cutter::Drop(text, TagEnd());
    return StripCellTags(Cutter::Cut(text, close));
  }

  // The first word after `label` in `cell` (the whole cell when the label is
  // missing); only a blank ends a word, and a last word without one is empty.
  static QByteArray LabelValue(const QByteArray& cell,
                               const QByteArray& label) {
    QByteArray copy = cell;
    Cutter::Drop(copy, label);
    copy = TrimText(copy);
    const qsizetype blank = copy.indexOf(' ');
    if (blank < 0) return QByteArray();
    return TrimText(copy.first(blank + 1));
  }

  static bool ReadAlbumDetails(QByteArray& details, AlbumDetails* values) {
    static const QByteArray tracks = QByteArrayLiteral("Tracks:");
    static const QByteArray total = QByteArrayLiteral("Total time:");
    static const QByteArray year = QByteArrayLiteral("Year:");
    static const QByteArray disc = QByteArrayLiteral("Disc-ID:");
    const QByteArray cell = NextCell(details);
    if (TrimText(cell).isEmpty()) return false;
    values->TrackCount = LabelValue(cell, tracks);
    values->TotalTime = LabelValue(cell, total);
    values->Year = LabelValue(cell, year);
    values->Genre = LabelValue(cell, disc);
    NextCell(details);
    NextRow(details);
    return true;
  }

  static TrackEntry ReadTrackRow(QByteArray& details) {
    static const QByteArray stop = QByteArrayLiteral(".");
    TrackEntry entry;
    QByteArray row = NextRow(details);
    QByteArray first = NextCell(row);
    entry.Number = TrimText(SplitFirst(first, stop));
    entry.Title = TrimText(NextCell(row));
    entry.Time = TrimText(NextCell(row));
    return entry;
  }

  // Reads the heading and details table of the next album from `page`.
  static AlbumBlock ReadAlbumBlock(QByteArray& page, AlbumEntry* album,
                                   int max_tracks) {
    QByteArray table = NextTable(page);
    const QByteArray cell = NextCell(table);
    if (TrimText(cell).isEmpty()) return AlbumBlock::kNone;
    const qsizetype slash = cell.indexOf('/');
    if (slash < 0) {
      album->Artist = TrimText(cell);
    } else {
      album->Artist = TrimText(cell.first(slash));
      album->Title = TrimText(cell.sliced(slash + 1));
    }
    QByteArray details = NextOuterTable(page);
    AlbumDetails values;
    if (!ReadAlbumDetails(details, &values)) return AlbumBlock::kHeadingOnly;
    album->TrackCount = TextToInt(values.TrackCount);
    album->TotalTime = values.TotalTime;
    album->Year = values.Year;
    album->Genre = values.Genre;
    if (album->TrackCount == 0 || album->TrackCount > max_tracks) {
      return AlbumBlock::kHeadingOnly;
    }
    for (int i = 0; i < album->TrackCount; ++i) {
      album->Tracks.append(ReadTrackRow(details));
    }
    return AlbumBlock::kComplete;
  }

 private:
  static const QByteArray& Open() {
    static const QByteArray open = QByteArrayLiteral("<TABLE");
    return open;
  }
  static const QByteArray& Close() {
    static const QByteArray close = QByteArrayLiteral("</TABLE>");
    return close;
  }
  static const QByteArray& TagEnd() {
    static const QByteArray end = QByteArrayLiteral(">");
    return end;
  }
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_HTML_READERS_H_

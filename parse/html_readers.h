#ifndef ALBUMHOUND_PARSE_HTML_READERS_H_
#define ALBUMHOUND_PARSE_HTML_READERS_H_

// The element and album readers, written once over the cutting primitive so
// that the benchmark can run the same readers over a reference primitive.
// They consume a view from the front and copy only what they return.

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <type_traits>
#include <utility>

#include "common/text.h"
#include "parse/album_details.h"
#include "parse/folded_search.h"
#include "parse/html_text.h"
#include "parse/row_cells.h"

namespace albumhound {

struct FastCut {
  // The part before the first match; `text` then starts after the match.
  // Without a match: an empty view, and `text` stays as it is.
  static QByteArrayView Cut(QByteArrayView& text,
                            const FoldedPattern& pattern) {
    const ByteMatch match = FindFolded(text, pattern);
    if (match.begin < 0) return QByteArrayView();
    const QByteArrayView before = text.first(match.begin);
    text = text.sliced(match.end);
    return before;
  }
  static void Drop(QByteArrayView& text, const FoldedPattern& pattern) {
    Cut(text, pattern);
  }
};

// Trimming an array of one's own moves its ends and copies nothing.
inline QByteArray TrimOwn(QByteArray text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.constData());
  qsizetype end = text.size();
  while (end > 0 && data[end - 1] <= 32) --end;
  qsizetype begin = 0;
  while (begin < end && data[begin] <= 32) ++begin;
  text.truncate(end);
  text.remove(0, begin);
  return text;
}

inline QByteArrayView TrimView(QByteArrayView text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && data[begin] <= 32) ++begin;
  while (end > begin && data[end - 1] <= 32) --end;
  return text.sliced(begin, end - begin);
}

// StripCellTags of `cell` into `out`, whose storage is reused.
void StripCellTagsInto(QByteArrayView cell, QByteArray* out);
// The trimmed plain text of a raw cell, in wide form: ToWide(TrimText(
// StripCellTags(cell))), cut before its first `stop` byte when one is given.
QString CellText(QByteArrayView cell, char stop = '\0');
// The bytes whose wide form CellText gives, into the room `out` has.
void CellBytesInto(QByteArrayView cell, char stop, QByteArray* out);
// StripCellTags(cell), held until the next call on this thread.
QByteArrayView StripCellTagsForNow(QByteArrayView cell);

// The labelled values of a details cell, as views into the stripped cell.
struct DetailViews {
  QByteArrayView TrackCount;
  QByteArrayView TotalTime;
  QByteArrayView Year;
  QByteArrayView Genre;
};

template <typename Cutter>
struct HtmlReaders {
  static QByteArrayView NextTable(QByteArrayView& text) {
    const Patterns& p = Get();
    Cutter::Drop(text, p.table_open);
    Cutter::Drop(text, p.tag_end);
    return Cutter::Cut(text, p.table_close);
  }

  static QByteArray NextOuterTable(QByteArrayView& text) {
    QByteArray both;
    NextOuterTableInto(text, &both);
    return both;
  }

  // NextOuterTable into `out`, whose storage is reused.
  static void NextOuterTableInto(QByteArrayView& text, QByteArray* out) {
    QByteArrayView inner;
    QByteArrayView outer;
    NextOuterTableParts(text, &inner, &outer);
    Join(inner, outer, out);
  }

  // The two parts that NextOuterTable joins: up to the first "</TABLE>" and
  // from there up to the second.
  static void NextOuterTableParts(QByteArrayView& text, QByteArrayView* inner,
                                  QByteArrayView* outer) {
    const Patterns& p = Get();
    Cutter::Drop(text, p.table_open);
    Cutter::Drop(text, p.tag_end);
    *inner = Cutter::Cut(text, p.table_close);
    *outer = Cutter::Cut(text, p.table_close);
  }

  static void Join(QByteArrayView first, QByteArrayView second,
                   QByteArray* out) {
    out->resize(first.size() + second.size());
    char* at = out->data();
    std::copy(first.begin(), first.end(), at);
    std::copy(second.begin(), second.end(), at + first.size());
  }

  // ReadDetailViews on the joined parts of a details table, without joining
  // them when it need not: when each of its cuts ends within `inner` and the
  // last one at its end, what is left of the table is `outer` itself. Only
  // the cutters that tell a missing match from an empty part can know that;
  // the others read the joined parts. `details` is what is left either way,
  // a view into `joined` or into the page.
  static bool ReadDetailParts(QByteArrayView inner, QByteArrayView outer,
                              QByteArray* joined, QByteArray* cell,
                              DetailViews* values, QByteArrayView* details) {
    if constexpr (std::is_same_v<Cutter, FastCut>) {
      switch (ReadDetailsInPlace(inner, cell, values)) {
        case InPlace::kRejected:
          return false;
        case InPlace::kRead:
          *details = outer;
          return true;
        case InPlace::kJoin:
          break;
      }
    }
    Join(inner, outer, joined);
    *details = *joined;
    return ReadDetailViews(*details, cell, values);
  }

  // What ReadDetailParts can tell from `inner` alone (FastCut only): that
  // the album is rejected, that the details are read (the values then set,
  // what is left of the table being the second part), or that the parts must
  // be joined.
  enum class InPlace { kRejected, kRead, kJoin };
  static InPlace ReadDetailsInPlace(QByteArrayView inner, QByteArray* cell,
                                    DetailViews* values) {
    static_assert(std::is_same_v<Cutter, FastCut>);
    const Patterns& p = Get();
    QByteArrayView rest = inner;
    // A match within the first part of a text is its first match.
    auto cut = [&rest](const FoldedPattern& pattern, QByteArrayView* before) {
      const ByteMatch match = FindFolded(rest, pattern);
      if (match.begin < 0) return false;
      if (before != nullptr) *before = rest.first(match.begin);
      rest = rest.sliced(match.end);
      return true;
    };
    QByteArrayView markup;
    if (!cut(p.cell_open, nullptr) || !cut(p.tag_end, nullptr) ||
        !cut(p.cell_close, &markup)) {
      return InPlace::kJoin;
    }
    StripCellTagsInto(markup, cell);
    if (TrimView(*cell).isEmpty()) return InPlace::kRejected;
    if (cut(p.cell_open, nullptr) && cut(p.tag_end, nullptr) &&
        cut(p.cell_close, nullptr) && cut(p.row_open, nullptr) &&
        cut(p.tag_end, nullptr) && cut(p.row_close, nullptr) &&
        rest.isEmpty()) {
      LabelValues(*cell, values);
      return InPlace::kRead;
    }
    return InPlace::kJoin;
  }

  // NextOuterTableParts up to the first part (FastCut only): false, with
  // `text` where it stopped, when that part has no "</TABLE>" to end it.
  static bool NextOuterTableInner(QByteArrayView& text, QByteArrayView* inner) {
    static_assert(std::is_same_v<Cutter, FastCut>);
    const Patterns& p = Get();
    Cutter::Drop(text, p.table_open);
    Cutter::Drop(text, p.tag_end);
    return CutFound(text, p.table_close, inner);
  }

  // Moves `text` past its first "</TABLE>"; false when it has none.
  static bool SkipTableEnd(QByteArrayView& text) {
    QByteArrayView before;
    return CutFound(text, Get().table_close, &before);
  }

  static QByteArrayView NextRow(QByteArrayView& text) {
    const Patterns& p = Get();
    Cutter::Drop(text, p.row_open);
    Cutter::Drop(text, p.tag_end);
    return Cutter::Cut(text, p.row_close);
  }

  // The raw contents of the first three cells of the next row: what
  // NextRow and then NextCellMarkup three times on the row give.
  static void NextRowCells(QByteArrayView& text, QByteArrayView cells[3]) {
    if constexpr (std::is_same_v<Cutter, FastCut>) {
      if (ReadRowCellsInOnePass(text, cells)) return;
    }
    QByteArrayView row = NextRow(text);
    for (int i = 0; i < 3; ++i) cells[i] = NextCellMarkup(row);
  }

  static QByteArray NextCell(QByteArrayView& text) {
    return StripCellTags(NextCellMarkup(text));
  }

  // NextCell before the tags are stripped: the cell's raw content.
  static QByteArrayView NextCellMarkup(QByteArrayView& text) {
    const Patterns& p = Get();
    Cutter::Drop(text, p.cell_open);
    Cutter::Drop(text, p.tag_end);
    return Cutter::Cut(text, p.cell_close);
  }

  // The first word after `label` in `cell` (the whole cell when the label is
  // missing); only a blank ends a word, and a last word without one is empty.
  static QByteArrayView LabelValue(QByteArrayView cell,
                                   const FoldedPattern& label) {
    Cutter::Drop(cell, label);
    cell = TrimView(cell);
    const qsizetype blank = cell.indexOf(' ');
    if (blank < 0) return QByteArrayView();
    return TrimView(cell.first(blank + 1));
  }

  static bool ReadAlbumDetails(QByteArrayView& details, AlbumDetails* values) {
    QByteArray cell;
    DetailViews views;
    if (!ReadDetailViews(details, &cell, &views)) return false;
    values->TrackCount = views.TrackCount.toByteArray();
    values->TotalTime = views.TotalTime.toByteArray();
    values->Year = views.Year.toByteArray();
    values->Genre = views.Genre.toByteArray();
    return true;
  }

  // ReadAlbumDetails with the stripped cell kept in `cell`, whose storage is
  // reused, and the values as views into it.
  static bool ReadDetailViews(QByteArrayView& details, QByteArray* cell,
                              DetailViews* values) {
    StripCellTagsInto(NextCellMarkup(details), cell);
    if (TrimView(*cell).isEmpty()) return false;
    LabelValues(*cell, values);
    // Only skipped: what these hold is never read.
    NextCellMarkup(details);
    NextRow(details);
    return true;
  }

  static void LabelValues(QByteArrayView cell, DetailViews* values) {
    const Patterns& p = Get();
    values->TrackCount = LabelValue(cell, p.tracks);
    values->TotalTime = LabelValue(cell, p.total_time);
    values->Year = LabelValue(cell, p.year);
    values->Genre = LabelValue(cell, p.disc_id);
  }

  static TrackEntry ReadTrackRow(QByteArrayView& details) {
    TrackEntry entry;
    QByteArrayView cells[3];
    NextRowCells(details, cells);
    QByteArray first = StripCellTags(cells[0]);
    const qsizetype stop = first.indexOf('.');
    if (stop >= 0) first.truncate(stop);
    entry.Number = TrimOwn(std::move(first));
    entry.Title = TrimOwn(StripCellTags(cells[1]));
    entry.Time = TrimOwn(StripCellTags(cells[2]));
    return entry;
  }

  // Reads the heading table of the next album: artist and title, trimmed.
  // False when the heading cell is empty.
  static bool ReadHeading(QByteArrayView& page, QByteArray* artist,
                          QByteArray* title) {
    QByteArrayView table = NextTable(page);
    const QByteArrayView cell = StripCellTagsForNow(NextCellMarkup(table));
    if (TrimView(cell).isEmpty()) return false;
    const qsizetype slash = cell.indexOf('/');
    if (slash < 0) {
      *artist = TrimView(cell).toByteArray();
      *title = QByteArray();
    } else {
      *artist = TrimView(cell.first(slash)).toByteArray();
      *title = TrimView(cell.sliced(slash + 1)).toByteArray();
    }
    return true;
  }

 private:
  // Prepared once per thread; they refresh themselves when the code page
  // changes.
  struct Patterns {
    FoldedPattern table_open{QByteArrayLiteral("<TABLE")};
    FoldedPattern table_close{QByteArrayLiteral("</TABLE>")};
    FoldedPattern row_open{QByteArrayLiteral("<TR")};
    FoldedPattern row_close{QByteArrayLiteral("</TR>")};
    FoldedPattern cell_open{QByteArrayLiteral("<TD")};
    FoldedPattern cell_close{QByteArrayLiteral("</TD>")};
    FoldedPattern tag_end{QByteArrayLiteral(">")};
    FoldedPattern tracks{QByteArrayLiteral("Tracks:")};
    FoldedPattern total_time{QByteArrayLiteral("Total time:")};
    FoldedPattern year{QByteArrayLiteral("Year:")};
    FoldedPattern disc_id{QByteArrayLiteral("Disc-ID:")};
  };
  static bool CutFound(QByteArrayView& text, const FoldedPattern& pattern,
                       QByteArrayView* before) {
    const ByteMatch match = FindFolded(text, pattern);
    if (match.begin < 0) return false;
    *before = text.first(match.begin);
    text = text.sliced(match.end);
    return true;
  }
  static const Patterns& Get() {
    thread_local const Patterns patterns;
    return patterns;
  }
};

// Runs a reader on an array: the array keeps what the reader left.
template <typename Reader>
auto ConsumeWith(QByteArray& text, Reader reader) {
  QByteArrayView view = text;
  auto result = reader(view);
  // Views into `text` must become copies before `text` changes.
  if constexpr (std::is_same_v<decltype(result), QByteArrayView>) {
    QByteArray copy = result.toByteArray();
    text.remove(0, text.size() - view.size());
    return copy;
  } else {
    text.remove(0, text.size() - view.size());
    return result;
  }
}

}  // namespace albumhound

#endif  // ALBUMHOUND_PARSE_HTML_READERS_H_

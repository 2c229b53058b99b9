/*
 * Reads a result page by consuming it from the front: a cut returns what precedes a match and
 * shortens the buffer to what follows, so calls must come in page order. An album takes two tables
 * from the page, one for artist and title and one for details and tracks. Rows and cells are then
 * cut from copies of those tables.
 */
#include "literal_reader.h"

#include <QString>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound::bench {
namespace {

// Without a match `text` is left alone, so an empty result can mean either no match or a match at
// the very start.
QByteArray CutBefore(QByteArray& text, const QByteArray& pattern) {
  const QString wide_text = FoldCase(ToWide(text));
  const QString wide_pattern = FoldCase(ToWide(pattern));
  const qsizetype at = wide_text.indexOf(wide_pattern);
  if (at < 0) return QByteArray();
  const QByteArray before = text.left(at);
  text = text.mid(at + wide_pattern.size());
  return before;
}

// Unlike CutBefore, a missing separator yields the whole text and empties the buffer. "A/B" split
// at "/" returns "A" and leaves "B".
QByteArray SplitFirst(QByteArray& text, const QByteArray& separators) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (separators.contains(text[i])) {
      const QByteArray before = text.left(i);
      text = text.mid(i + 1);
      return before;
    }
  }
  const QByteArray all = text;
  text.clear();
  return all;
}

QByteArray TrimText(const QByteArray& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.mid(begin, end - begin);
}

// Each run of text gets a blank in front, so words parted only by a tag stay apart:
// "Tracks:<b>12</b>" becomes " Tracks: 12".
QByteArray StripTags(QString fragment) {
  QByteArray result;
  while (!fragment.isEmpty()) {
    const qsizetype open = fragment.indexOf(u'<');
    const QString run = open < 0 ? fragment : fragment.left(open);
    fragment = open < 0 ? QString() : fragment.mid(open + 1);
    result += ' ';
    result += ToAnsi(run);
    const qsizetype close = fragment.indexOf(u'>');
    fragment = close < 0 ? QString() : fragment.mid(close + 1);
  }
  return result;
}

// The opening tag is cut in two steps, so it may carry attributes.
QByteArray NextTable(QByteArray& text) {
  CutBefore(text, "<TABLE");
  CutBefore(text, ">");
  return CutBefore(text, "</TABLE>");
}

// The outer table holds an inner one, whose end tag comes first. The text up to the second end tag
// is therefore added.
QByteArray NextOuterTable(QByteArray& text) {
  CutBefore(text, "<TABLE");
  CutBefore(text, ">");
  const QByteArray first = CutBefore(text, "</TABLE>");
  return first + CutBefore(text, "</TABLE>");
}

QByteArray NextRow(QByteArray& text) {
  CutBefore(text, "<TR");
  CutBefore(text, ">");
  return CutBefore(text, "</TR>");
}

QByteArray NextCell(QByteArray& text) {
  CutBefore(text, "<TD");
  CutBefore(text, ">");
  return StripTags(ToWide(CutBefore(text, "</TD>")));
}

// `cell` is a copy, so each label is searched from the start of the same cell. The value ends at
// the first blank: "Tracks: 12 Year: 1999" gives "12" for "Tracks:".
QByteArray Value(QByteArray cell, const QByteArray& label) {
  CutBefore(cell, label);
  cell = TrimText(cell);
  if (cell.isEmpty()) return QByteArray();
  const qsizetype blank = cell.indexOf(' ');
  return blank < 0 ? QByteArray() : TrimText(cell.left(blank + 1));
}

}  // namespace

bool LiteralSkipToList(QByteArray& page) {
  const qsizetype at = page.indexOf("One list");
  if (at < 0) return false;
  // Skips the eight characters of the marker and one more.
  page = page.mid(at + 9);
  return true;
}

int LiteralReadResultCount(QByteArray& page) {
  const QByteArray marker = " result(s) found displayed on";
  const qsizetype at = page.indexOf(marker);
  if (at < 0) return 0;
  qsizetype stop = at;
  // Walks back from the marker over digits and blanks to find where the number begins: in "of 25
  // result(s)" it stops at the "f".
  while (stop >= 0 &&
         (page[stop] == ' ' || (page[stop] >= '0' && page[stop] <= '9'))) {
    --stop;
  }
  const int count = stop < 0 ? 0 : TextToInt(TrimText(page.mid(stop + 1)));
  page = page.mid(at + marker.size());
  return count;
}

int LiteralReadPageCount(QByteArray& page) {
  const QByteArray marker = "page(s).";
  const qsizetype at = page.indexOf(marker);
  if (at < 0) return 0;
  // All text before the marker is converted, so the number must stand at the front of `page`.
  const int pages = TextToInt(TrimText(page.left(at)));
  page = page.mid(at + marker.size());
  return pages;
}

// On false, `page` has usually moved on already and `album` may be partly filled.
bool LiteralReadNextAlbum(QByteArray& page, LiteralAlbum* album) {
  QByteArray table = NextTable(page);
  QByteArray cell = NextCell(table);
  if (TrimText(cell).isEmpty()) return false;
  album->artist = TrimText(SplitFirst(cell, "/"));
  album->title = TrimText(cell);

  QByteArray details = NextOuterTable(page);
  const QByteArray values = NextCell(details);
  if (TrimText(values).isEmpty()) return false;
  album->track_count = Value(values, "Tracks:");
  album->total_time = Value(values, "Total time:");
  album->year = Value(values, "Year:");
  album->genre = Value(values, "Disc-ID:");
  // Passes one more cell and one more row, so that the loop starts at the first track row.
  NextCell(details);
  NextRow(details);
  const int count = TextToInt(album->track_count);
  if (count == 0) return false;
  album->tracks.clear();
  // The stated track count drives the loop, so a positive count gives that many entries even if
  // the rows run out.
  for (int i = 0; i < count; ++i) {
    QByteArray row = NextRow(details);
    QByteArray first = NextCell(row);
    LiteralTrack track;
    track.number = TrimText(SplitFirst(first, "."));
    track.title = TrimText(NextCell(row));
    track.time = TrimText(NextCell(row));
    album->tracks.push_back(track);
  }
  return true;
}

}  // namespace albumhound::bench

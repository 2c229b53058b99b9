#include "parse/album_details.h"

#include "parse/folded_search.h"

// A details table as read here, after its opening tag (labels in any letter
// case and order; only a blank ends a value):
//
//   <tr><td>Tracks: 9<br>Total time: 41:07<br>Year: 1999<br>
//       Disc-ID: rock / 7a0a4c09</td><td>cover</td></tr>
//   <tr><td><table>...links...</table></td></tr>
//   <tr><td>1.</td><td>Track title</td><td>4:05</td></tr>
//   ...

namespace albumhound {
namespace {

// The first word after the first `label` in the cell (after the cell's start
// when the label is missing); a last word without a blank after it is empty.
QByteArray LabelValue(QByteArrayView cell, QByteArrayView label) {
  const ByteMatch match = FindFolded(cell, label);
  if (match.begin >= 0) cell = cell.sliced(match.end);
  cell = TrimView(cell);
  const qsizetype blank = cell.indexOf(' ');
  if (blank < 0) return QByteArray();
  return TrimView(cell.first(blank)).toByteArray();
}

}  // namespace

bool ReadAlbumDetails(TextCuts& details, AlbumDetails* values) {
  const QByteArray cell = NextCell(details);
  if (TrimView(cell).isEmpty()) return false;
  values->TrackCount = LabelValue(cell, "Tracks:");
  values->TotalTime = LabelValue(cell, "Total time:");
  values->Year = LabelValue(cell, "Year:");
  values->Genre = LabelValue(cell, "Disc-ID:");
  NextCellMarkup(details);
  NextRow(details);
  return true;
}

void ReadTrackRow(TextCuts& details, TrackEntry* track) {
  TextCuts row(NextRow(details));
  QByteArray number = NextCell(row);
  const qsizetype stop = number.indexOf('.');
  if (stop >= 0) number.truncate(stop);
  track->Number = TrimText(number);
  track->Title = TrimText(NextCell(row));
  track->Time = TrimText(NextCell(row));
}

}  // namespace albumhound

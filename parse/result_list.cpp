#include "parse/result_list.h"

#include <string_view>

#include "common/text.h"
#include "parse/html_text.h"

// A result page, as far as it is read here (letter case and attributes vary):
//
//   One list ... 57 result(s) found displayed on 6 page(s). ...
//   <table><tr><td><a href="...">Artist / Title</a></td></tr></table>
//   <table ...><tr><td>Tracks: 9 Total time: 41:07 Year: 1999
//       Disc-ID: rock / 7a0a4c09</td><td>...</td></tr>
//     <tr><td><table>...links...</table></td></tr>
//     <tr><td>1.</td><td>Track title</td><td>4:05</td></tr> ...
//   </table>

namespace albumhound {
namespace {

// Position of the first exact occurrence of `marker`, or -1.
qsizetype IndexOf(const QByteArray& page, std::string_view marker) {
  const size_t at =
      std::string_view(page.constData(), page.size()).find(marker);
  return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool SkipToList(QByteArray& page) {
  constexpr std::string_view marker = "One list";
  const qsizetype at = IndexOf(page, marker);
  if (at < 0) return false;
  page.remove(0, qMin(page.size(), at + qsizetype(marker.size()) + 1));
  return true;
}

int ReadResultCount(QByteArray& page) {
  constexpr std::string_view marker = " result(s) found displayed on";
  const qsizetype at = IndexOf(page, marker);
  if (at < 0) return 0;
  // Walk back from the marker's leading blank over blanks and digits.
  qsizetype stop = at;
  while (stop >= 0 && (page[stop] == ' ' || IsDigit(page[stop]))) --stop;
  int count = 0;
  if (stop >= 0)
    count = TextToInt(TrimView(QByteArrayView(page).sliced(stop + 1)));
  page.remove(0, at + qsizetype(marker.size()));
  return count;
}

int ReadPageCount(QByteArray& page) {
  constexpr std::string_view marker = "page(s).";
  const qsizetype at = IndexOf(page, marker);
  if (at < 0) return 0;
  const int pages = TextToInt(TrimView(QByteArrayView(page).first(at)));
  page.remove(0, at + qsizetype(marker.size()));
  return pages;
}

AlbumRead AlbumReader::ReadNext(AlbumEntry* album) {
  TextCuts heading(NextTable(page_));
  const QByteArray cell = NextCell(heading);
  if (TrimView(cell).isEmpty()) return AlbumRead::kNoHeading;
  const QByteArrayView whole(cell);
  const qsizetype slash = whole.indexOf('/');
  album->Artist =
      TrimView(slash < 0 ? whole : whole.first(slash)).toByteArray();
  album->Title = slash < 0 ? QByteArray()
                           : TrimView(whole.sliced(slash + 1)).toByteArray();

  const QByteArray table = NextOuterTable(page_);
  TextCuts details(table);
  if (!ReadAlbumDetails(details, &album->Details)) return AlbumRead::kHeading;
  const int tracks = TextToInt(album->Details.TrackCount);
  if (tracks == 0 || tracks > kMaxTrackCount) return AlbumRead::kHeading;
  album->Tracks.resize(tracks > 0 ? tracks : 0);
  for (TrackEntry& track : album->Tracks) ReadTrackRow(details, &track);
  return AlbumRead::kAlbum;
}

}  // namespace albumhound

#ifndef ALBUMHOUND_SEARCH_XMCD_ENTRY_H_
#define ALBUMHOUND_SEARCH_XMCD_ENTRY_H_

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace albumhound {

// One disc entry of the CD database, as an xmcd text holds it:
//   # xmcd
//   # Track frame offsets:
//   #       150
//   #       21372
//   # Disc length: 2947 seconds
//   DISCID=920b810c
//   DTITLE=Catharsis / Imago
//   DYEAR=2002
//   DGENRE=Metal
//   TTITLE0=Prologue
//   TTITLE1=Into the Fire
//   EXTD=
//   PLAYORDER=
struct XmcdTrack {
  QString title;
  QString time;  // "m:ss"; empty when the entry's offsets cannot give it
};

struct XmcdEntry {
  QString artist;      // DTITLE before " / ", or all of it
  QString title;       // DTITLE after " / ", or all of it
  QString year;        // DYEAR, empty when absent
  QString genre;       // DGENRE, empty when absent
  QString total_time;  // the tracks' times added up; empty without them
  std::vector<XmcdTrack> tracks;  // TTITLE0 onwards
};

// Most tracks an entry is read with; higher TTITLE numbers are left out.
inline constexpr int kMaxXmcdTracks = 999;

// Reads an xmcd text (UTF-8; Latin-1 when it is not valid UTF-8). A key
// that repeats has its values joined; "\n", "\t" and "\\" are unescaped.
// The track times come from the frame offsets (75 a second) and the disc
// length only when they fit together: one offset per track, each after the
// one before, the last before the disc's end, on a disc of at most
// kMaxDiscSeconds. Otherwise no track has a time, rather than some a wrong
// one. Empty when the text holds no DTITLE.
std::optional<XmcdEntry> ReadXmcdEntry(const QByteArray& text);

// A disc longer than this is no CD: its offsets are not believed.
inline constexpr int kMaxDiscSeconds = 4 * 3600;

// The answer of a CDDB read over HTTP:
//   210 rock 920b810c CD database entry follows (until terminating `.')
//   <the xmcd text>
//   .
struct CddbReadAnswer {
  int code = 0;           // 0: not a CDDB answer at all
  QString message;        // the first line after the code, as the server put it
  QByteArray entry;       // with code 210: the text up to the line "."
  bool complete = false;  // code 210 and the line "." came
};
CddbReadAnswer ReadCddbAnswer(const QByteArray& body);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_XMCD_ENTRY_H_

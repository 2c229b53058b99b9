// The gnudb page reader and the xmcd reader on arbitrary bytes.
//
// Byte 0: bit 0 reads the rest as a result page (with its notice text),
// else as a CDDB read answer and the xmcd entry it holds.
//
// Checked: hits have a category of a-z and a disc id of eight hex digits,
// so no request path can be made of them; a notice stays within its length;
// a track time is empty or minutes and two-digit seconds, never negative,
// and only a whole table of contents gives times.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "search/gnudb_page.h"
#include "search/xmcd_entry.h"
#include "tests/fuzz/fuzz_support.h"

#define FUZZ_CHECK(condition) albumhound::fuzz::Check((condition), #condition)

namespace {

using albumhound::kMaxDiscSeconds;

bool IsTime(const QString& time) {
  const qsizetype colon = time.indexOf(u':');
  if (colon < 1 || time.size() - colon != 3) return false;
  bool ok = false;
  const int minutes = time.left(colon).toInt(&ok);
  if (!ok || minutes < 0 || minutes > kMaxDiscSeconds / 60) return false;
  const int seconds = time.mid(colon + 1).toInt(&ok);
  return ok && seconds >= 0 && seconds < 60;
}

void ReadPage(const QByteArray& page) {
  if (const std::optional<albumhound::GnudbPage> read =
          albumhound::ReadGnudbPage(page)) {
    FUZZ_CHECK(read->count >= 0);
    for (const albumhound::GnudbHit& hit : read->hits) {
      FUZZ_CHECK(!hit.category.isEmpty());
      for (QChar c : hit.category) FUZZ_CHECK(c >= u'a' && c <= u'z');
      FUZZ_CHECK(hit.disc_id.size() == 8);
      for (QChar c : hit.disc_id) {
        FUZZ_CHECK((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
      }
    }
  }
  FUZZ_CHECK(albumhound::NoticeText(page).size() <= albumhound::kNoticeLength);
}

void ReadEntry(const QByteArray& body) {
  const albumhound::CddbReadAnswer answer = albumhound::ReadCddbAnswer(body);
  FUZZ_CHECK(answer.code >= 0 && answer.code <= 999);
  FUZZ_CHECK(!answer.complete || answer.code == 210);
  for (const QByteArray& text : {answer.entry, body}) {
    const std::optional<albumhound::XmcdEntry> entry =
        albumhound::ReadXmcdEntry(text);
    if (!entry) continue;
    FUZZ_CHECK(int(entry->tracks.size()) <= albumhound::kMaxXmcdTracks);
    bool timed = !entry->tracks.empty();
    for (const albumhound::XmcdTrack& track : entry->tracks) {
      if (track.time.isEmpty()) {
        timed = false;
      } else {
        FUZZ_CHECK(IsTime(track.time));
      }
    }
    // Times come for every track or for none.
    for (const albumhound::XmcdTrack& track : entry->tracks) {
      FUZZ_CHECK(track.time.isEmpty() != timed);
    }
    FUZZ_CHECK(entry->total_time.isEmpty() != timed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                        qsizetype(size - 1));
  if (data[0] & 1) {
    ReadPage(rest);
  } else {
    ReadEntry(rest);
  }
  return 0;
}

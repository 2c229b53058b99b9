#include "search/musicbrainz_search.h"

#include "common/code_page.h"
#include "common/text.h"
#include "parse/album_entry.h"
#include "search/album_nodes.h"
#include "search/search_runner.h"
#include "search/status_texts.h"

namespace albumhound {

QString UnexpectedAnswerStatus() {
  return UnreadableAnswerStatus(QString::fromLatin1(kMusicBrainzName));
}

QString BusyStatus() {
  return BusyStatus(QString::fromLatin1(kMusicBrainzName));
}

QString BusyWaitStatus(qint64 seconds, int next_try) {
  return BusyWaitStatus(QString::fromLatin1(kMusicBrainzName), seconds,
                        next_try, kServiceTries);
}

bool PassesWordTest(const QStringList& words, const QString& name) {
  const QString folded = FoldCase(ToWide(ToAnsi(name)));
  for (const QString& word : words) {
    if (!folded.contains(word)) return false;
  }
  return true;
}

void AddRelease(SearchWindow& window, SearchRun& run,
                const MusicBrainzRelease& release) {
  AlbumEntry album;
  album.Artist = ToAnsi(release.artist);
  album.Title = ToAnsi(release.title);
  album.Details.TrackCount =
      QByteArray::number(qsizetype(release.tracks.size()));
  album.Details.TotalTime = ToAnsi(release.total_time);
  album.Details.Year = ToAnsi(release.year);
  album.Details.Genre = ToAnsi(release.genre);
  album.Tracks.reserve(release.tracks.size());
  int number = 0;
  for (const MusicBrainzTrack& track : release.tracks) {
    album.Tracks.push_back(TrackEntry{QByteArray::number(++number),
                                      ToAnsi(track.title), ToAnsi(track.time)});
  }
  AddAlbum(window, run, album);
}

SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop,
                               PaceClock& clock) {
  MusicBrainzSource source(fetcher, settings, clock);
  return RunSearch(window, source, dialog, settings, stop);
}

SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop) {
  SteadyPaceClock clock;
  return RunMusicBrainzSearch(window, fetcher, dialog, settings, stop, clock);
}

}  // namespace albumhound

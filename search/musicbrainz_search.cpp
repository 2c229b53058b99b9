#include "search/musicbrainz_search.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/album_entry.h"
#include "search/album_nodes.h"
#include "search/musicbrainz_query.h"
#include "search/result_filter.h"
#include "search/search_start.h"

namespace albumhound {
namespace {

enum class Outcome { kOk, kNoConnection, kStopped, kUnexpected, kBusy };

struct Answer {
  Outcome outcome = Outcome::kNoConnection;
  QByteArray body;
};

// Asks the service, keeping to the rate and trying a busy service again;
// counts the requests on the progress bar.
class ServiceCaller {
 public:
  ServiceCaller(SearchWindow& window, JsonFetcher& fetcher, RateKeeper& rate,
                StopFlag& stop)
      : window_(window), fetcher_(fetcher), rate_(rate), stop_(stop) {}

  Answer Get(const QByteArray& url) {
    if (url.isEmpty()) return {Outcome::kNoConnection, {}};
    for (int attempt = 1;; ++attempt) {
      if (!rate_.WaitTurn(stop_)) return {Outcome::kStopped, {}};
      HttpReply reply = fetcher_.FetchJson(url);
      window_.SetProgressPosition(++requests_);
      if (stop_.load()) return {Outcome::kStopped, {}};
      if (reply.status == 503 || reply.status == 429) {
        if (attempt >= kServiceTries) return {Outcome::kBusy, {}};
        const PaceClock::Duration wait = RetryWait(
            reply.retry_after, attempt + 1, QDateTime::currentDateTimeUtc());
        window_.SetStatusText(BusyWaitStatus(
            std::chrono::duration_cast<std::chrono::seconds>(wait).count(),
            attempt + 1));
        window_.RepaintStatus();
        const bool waited = rate_.Clock().Wait(wait, stop_);
        Show(shown_);
        if (!waited) return {Outcome::kStopped, {}};
        continue;
      }
      if (reply.status == 0) return {Outcome::kNoConnection, {}};
      if (reply.status != 200) return {Outcome::kUnexpected, {}};
      return {Outcome::kOk, std::move(reply.body)};
    }
  }

  // The status line, remembered so that a busy wait can give it back.
  void Show(const QString& text) {
    shown_ = text;
    window_.SetStatusText(text);
    window_.RepaintStatus();
  }

  int Requests() const { return requests_; }

 private:
  SearchWindow& window_;
  JsonFetcher& fetcher_;
  RateKeeper& rate_;
  StopFlag& stop_;
  QString shown_;
  int requests_ = 0;
};

// One run; the catalogue is emptied before its first album.
class MusicBrainzRun {
 public:
  MusicBrainzRun(SearchWindow& window, ServiceCaller& caller,
                 const Settings& settings, StopFlag& stop,
                 const QByteArray& base)
      : window_(window),
        caller_(caller),
        settings_(settings),
        stop_(stop),
        base_(base),
        limit_(settings.MaxAlbumCheck ? settings.MaxAlbum : INT_MAX) {
    run_.KeepParsing = true;
  }

  // Artist mode from the artist search answer.
  SearchEnd Artists(const QByteArray& body);
  // Title mode from the release search answer.
  SearchEnd Releases(const QByteArray& body);

  SearchEnd Failure(Outcome outcome) {
    switch (outcome) {
      case Outcome::kStopped:
        return End(QStringLiteral("Stopped"), SearchEnd::kStopped);
      case Outcome::kNoConnection:
        return End(QStringLiteral("Check Internet Connection"),
                   SearchEnd::kNoConnection);
      case Outcome::kBusy:
        return End(BusyStatus(), SearchEnd::kBadAnswer);
      case Outcome::kUnexpected:
      case Outcome::kOk:
        break;
    }
    return End(UnexpectedAnswerStatus(), SearchEnd::kBadAnswer);
  }

  SearchEnd End(const QString& text, SearchEnd end) {
    caller_.Show(text);
    window_.ShowArrowCursor();
    window_.SetStopButtonVisible(false);
    return end;
  }

 private:
  void Add(MusicBrainzRelease& release) {
    if (!cleared_) {
      window_.Tree().ClearAll();
      cleared_ = true;
    }
    caller_.Show(FoundStatus(ToAnsi(release.title)));
    AddRelease(window_, run_, release);
    ++read_;
  }

  bool MayReadMore() const {
    return run_.KeepParsing && read_ < limit_ && !stop_.load();
  }

  // After the albums: the normal end, or the end of a run that read none.
  SearchEnd Finish(int result_count, std::optional<Outcome> failure) {
    if (!cleared_) {
      if (stop_.load()) return Failure(Outcome::kStopped);
      if (failure) return Failure(*failure);
      return End(QStringLiteral("Not found"), SearchEnd::kNotFound);
    }
    if (settings_.Filter) RemoveDuplicateAlbums(window_);
    window_.ShowArrowCursor();
    caller_.Show(QStringLiteral("Albums showed ") +
                 QString::number(window_.Tree().CountAlbums()) +
                 QStringLiteral(" of ") +
                 QString::number(std::min(result_count, limit_)));
    window_.SetProgressPosition(0);
    window_.SetStopButtonVisible(false);
    return SearchEnd::kAlbumsRead;
  }

  SearchWindow& window_;
  ServiceCaller& caller_;
  const Settings& settings_;
  StopFlag& stop_;
  const QByteArray base_;
  const int limit_;
  SearchRun run_;
  bool cleared_ = false;
  int read_ = 0;
};

SearchEnd MusicBrainzRun::Artists(const QByteArray& body) {
  std::optional<std::vector<MusicBrainzArtist>> hits = ReadArtistSearch(body);
  if (!hits) return Failure(Outcome::kUnexpected);
  const QStringList words = SplitSearchWords(window_.SearchText());
  std::vector<MusicBrainzArtist> artists;
  for (MusicBrainzArtist& hit : *hits) {
    if (PassesWordTest(words, hit.name)) artists.push_back(std::move(hit));
  }
  std::stable_sort(artists.begin(), artists.end(),
                   [](const MusicBrainzArtist& a, const MusicBrainzArtist& b) {
                     return a.score > b.score;
                   });
  if (artists.size() > size_t(kMusicBrainzArtists)) {
    artists.resize(kMusicBrainzArtists);
  }
  if (artists.empty())
    return End(QStringLiteral("Not found"), SearchEnd::kNotFound);

  int expected_requests = caller_.Requests() + int(artists.size());
  window_.SetProgressMaximum(expected_requests);
  qint64 found = 0;
  std::optional<Outcome> failure;
  for (const MusicBrainzArtist& artist : artists) {
    if (!MayReadMore() || failure) break;
    int offset = 0;
    for (bool first_page = true; MayReadMore(); first_page = false) {
      window_.ProcessOnePendingMessage();
      Answer answer = caller_.Get(ArtistReleasesUrl(base_, artist.id, offset));
      std::optional<MusicBrainzReleasePage> page;
      if (answer.outcome == Outcome::kOk) {
        page = ReadArtistReleases(answer.body);
        if (!page) answer.outcome = Outcome::kUnexpected;
      }
      if (!page) {
        failure = answer.outcome;
        break;
      }
      if (first_page) {
        found += page->release_count;
        caller_.Show(QString::number(found) + QStringLiteral(" Albums found"));
        const qint64 wanted =
            std::min<qint64>(page->release_count, qint64(limit_) - read_);
        expected_requests += int(std::clamp<qint64>(
            (wanted + kMusicBrainzPageSize - 1) / kMusicBrainzPageSize - 1, 0,
            100000));
        window_.SetProgressMaximum(expected_requests);
      }
      for (MusicBrainzRelease& release : page->releases) {
        if (!MayReadMore()) break;
        release.artist = artist.name;
        Add(release);
        window_.ProcessOnePendingMessage();
      }
      // Paged by what came, so that a short page is not skipped over.
      offset += page->returned;
      if (page->returned == 0 || offset >= page->release_count) break;
    }
  }
  return Finish(int(std::min<qint64>(found, INT_MAX)), failure);
}

SearchEnd MusicBrainzRun::Releases(const QByteArray& body) {
  std::optional<std::vector<MusicBrainzRelease>> hits = ReadReleaseSearch(body);
  if (!hits) return Failure(Outcome::kUnexpected);
  const QStringList words = SplitSearchWords(window_.SearchText());
  std::vector<MusicBrainzRelease> releases;
  for (MusicBrainzRelease& hit : *hits) {
    if (PassesWordTest(words, hit.title)) releases.push_back(std::move(hit));
  }
  if (releases.empty())
    return End(QStringLiteral("Not found"), SearchEnd::kNotFound);
  const int found = int(releases.size());
  caller_.Show(QString::number(found) + QStringLiteral(" Albums found"));
  const int wanted = std::min(found, limit_);
  window_.SetProgressMaximum(caller_.Requests() + wanted);
  std::optional<Outcome> failure;
  for (int i = 0; i < wanted && MayReadMore(); ++i) {
    window_.ProcessOnePendingMessage();
    const Answer answer =
        caller_.Get(ReleaseLookupUrl(base_, releases[size_t(i)].id));
    if (answer.outcome == Outcome::kStopped ||
        answer.outcome == Outcome::kNoConnection) {
      failure = answer.outcome;
      break;
    }
    // One release that does not read is left out; the others may.
    std::optional<MusicBrainzRelease> release;
    if (answer.outcome == Outcome::kOk) release = ReadRelease(answer.body);
    if (!release) {
      failure = answer.outcome == Outcome::kOk ? Outcome::kUnexpected
                                               : answer.outcome;
      continue;
    }
    if (release->artist.isEmpty()) {
      release->artist = releases[size_t(i)].artist;
    }
    Add(*release);
  }
  return Finish(found, failure);
}

}  // namespace

QString UnexpectedAnswerStatus() {
  return QStringLiteral("MusicBrainz sent no answer that could be read");
}

QString BusyStatus() {
  return QStringLiteral("MusicBrainz is busy, try again later");
}

QString BusyWaitStatus(qint64 seconds, int next_try) {
  return QStringLiteral("MusicBrainz is busy, trying again in %1 s (%2 of %3)")
      .arg(seconds)
      .arg(next_try)
      .arg(kServiceTries);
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
  if (ActiveSearch::Running()) return SearchEnd::kAlreadyRunning;
  QString words = window.SearchText();
  if (IsBlankSearchText(words)) return SearchEnd::kNoWords;
  ActiveSearch active;

  AddToHistory(window.SearchHistory(), window.SearchText(), words);
  window.SetStatusText(QString());
  window.ShowWaitCursor();
  stop.store(false);
  window.SetStopButtonVisible(true);

  words = CollapseBlanks(words);
  const bool artist_mode = window.Mode() == SearchMode::kArtist;
  const QByteArray base = CheckedServiceBase(settings.MusicBrainzUrl);
  const QByteArray first_url =
      artist_mode ? ArtistSearchUrl(base, words, kMusicBrainzArtistHits)
                  : ReleaseSearchUrl(base, words, kMusicBrainzPageSize);
  RateKeeper rate(settings.MusicBrainzRate, clock);
  ServiceCaller caller(window, fetcher, rate, stop);
  MusicBrainzRun run(window, caller, settings, stop, base);

  Answer first = caller.Get(first_url);
  if (first.outcome == Outcome::kNoConnection && !first_url.isEmpty()) {
    if (dialog.Run()) first = caller.Get(first_url);
  }
  if (first.outcome != Outcome::kOk) return run.Failure(first.outcome);
  // A negative limit reads no album either; it is taken like 0.
  if (settings.MaxAlbumCheck && settings.MaxAlbum <= 0) {
    return run.Failure(Outcome::kNoConnection);
  }
  return artist_mode ? run.Artists(first.body) : run.Releases(first.body);
}

SearchEnd RunMusicBrainzSearch(SearchWindow& window, JsonFetcher& fetcher,
                               ConnectionDialog& dialog,
                               const Settings& settings, StopFlag& stop) {
  SteadyPaceClock clock;
  return RunMusicBrainzSearch(window, fetcher, dialog, settings, stop, clock);
}

}  // namespace albumhound

#include "search/musicbrainz_source.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "common/code_page.h"
#include "common/text.h"
#include "search/musicbrainz_query.h"
#include "search/musicbrainz_search.h"
#include "search/result_filter.h"
#include "search/search_runner.h"
#include "search/status_texts.h"

namespace albumhound {
namespace {

// A later request that went wrong, as the final line names it.
Shortfall ShortfallOf(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::kBusy:
      return Shortfall::kBusy;
    case AnswerKind::kNoConnection:
      return Shortfall::kNoConnection;
    case AnswerKind::kUnreadable:
    case AnswerKind::kOk:
      return Shortfall::kUnreadable;
    case AnswerKind::kStopped:
      break;
  }
  // The user's own Stop needs no reason.
  return Shortfall::kNone;
}

}  // namespace

MusicBrainzSource::MusicBrainzSource(JsonFetcher& fetcher,
                                     const Settings& settings, PaceClock& clock)
    : fetcher_(fetcher),
      rate_(settings.MusicBrainzRate, clock),
      base_(CheckedServiceBase(settings.MusicBrainzUrl)) {}

QString MusicBrainzSource::ServiceName() const {
  return QString::fromLatin1(kMusicBrainzName);
}

QByteArray MusicBrainzSource::FirstRequest(const QString& words,
                                           SearchMode mode) {
  artist_mode_ = mode == SearchMode::kArtist;
  return artist_mode_ ? ArtistSearchUrl(base_, words, kMusicBrainzArtistHits)
                      : ReleaseSearchUrl(base_, words, kMusicBrainzPageSize);
}

Answer MusicBrainzSource::Ask(const QByteArray& request, SourceRun& run) {
  if (request.isEmpty()) return {AnswerKind::kNoConnection, {}};
  StopFlag& stop = run.Stop();
  for (int attempt = 1;; ++attempt) {
    if (!rate_.WaitTurn(stop)) return {AnswerKind::kStopped, {}};
    HttpReply reply = fetcher_.FetchJson(request);
    run.Window().SetProgressPosition(++requests_);
    if (stop.load()) return {AnswerKind::kStopped, {}};
    if (reply.status == 503 || reply.status == 429) {
      if (attempt >= kServiceTries) return {AnswerKind::kBusy, {}};
      const PaceClock::Duration wait = RetryWait(
          reply.retry_after, attempt + 1, QDateTime::currentDateTimeUtc());
      run.ShowPassing(BusyWaitStatus(
          std::chrono::duration_cast<std::chrono::seconds>(wait).count(),
          attempt + 1));
      const bool waited = rate_.Clock().Wait(wait, stop);
      run.RestoreShown();
      if (!waited) return {AnswerKind::kStopped, {}};
      continue;
    }
    if (reply.status == 0) return {AnswerKind::kNoConnection, {}};
    if (reply.status != 200) return {AnswerKind::kUnreadable, {}};
    return {AnswerKind::kOk, std::move(reply.body)};
  }
}

FirstRead MusicBrainzSource::ReadFirst(QByteArray body, SourceRun& run) {
  return artist_mode_ ? ReadArtists(body, run) : ReadReleases(body, run);
}

FirstRead MusicBrainzSource::ReadArtists(const QByteArray& body,
                                         SourceRun& run) {
  std::optional<std::vector<MusicBrainzArtist>> hits = ReadArtistSearch(body);
  if (!hits) return FirstRead::kUnreadable;
  const QStringList words = SplitSearchWords(run.Window().SearchText());
  for (MusicBrainzArtist& hit : *hits) {
    if (PassesWordTest(words, hit.name)) artists_.push_back(std::move(hit));
  }
  std::stable_sort(artists_.begin(), artists_.end(),
                   [](const MusicBrainzArtist& a, const MusicBrainzArtist& b) {
                     return a.score > b.score;
                   });
  if (artists_.size() > size_t(kMusicBrainzArtists)) {
    artists_.resize(kMusicBrainzArtists);
  }
  if (artists_.empty()) return FirstRead::kNotFound;
  expected_requests_ = requests_ + int(artists_.size());
  run.Window().SetProgressMaximum(expected_requests_);
  return FirstRead::kAlbums;
}

FirstRead MusicBrainzSource::ReadReleases(const QByteArray& body,
                                          SourceRun& run) {
  std::optional<std::vector<MusicBrainzRelease>> hits = ReadReleaseSearch(body);
  if (!hits) return FirstRead::kUnreadable;
  const QStringList words = SplitSearchWords(run.Window().SearchText());
  for (MusicBrainzRelease& hit : *hits) {
    if (PassesWordTest(words, hit.title)) releases_.push_back(std::move(hit));
  }
  if (releases_.empty()) return FirstRead::kNotFound;
  run.AnnounceCount(qint64(releases_.size()));
  wanted_ = std::min(releases_.size(), size_t(run.AlbumLimit()));
  run.Window().SetProgressMaximum(requests_ + int(wanted_));
  return FirstRead::kAlbums;
}

QByteArray MusicBrainzSource::NextRequest(SourceRun& /*run*/) {
  if (artist_mode_) {
    if (next_ >= artists_.size()) return {};
    return ArtistReleasesUrl(base_, artists_[next_].id, offset_);
  }
  if (next_ >= wanted_) return {};
  return ReleaseLookupUrl(base_, releases_[next_].id);
}

bool MusicBrainzSource::Read(Answer answer, SourceRun& run) {
  return artist_mode_ ? ReadArtistPage(std::move(answer), run)
                      : ReadLookup(std::move(answer), run);
}

bool MusicBrainzSource::ReadArtistPage(Answer answer, SourceRun& run) {
  std::optional<MusicBrainzReleasePage> page;
  if (answer.kind == AnswerKind::kOk) page = ReadArtistReleases(answer.body);
  if (!page) {
    run.EndsShort(ShortfallOf(answer.kind));
    return false;
  }
  const MusicBrainzArtist& artist = artists_[next_];
  if (first_page_) {
    found_ += page->release_count;
    run.AnnounceCount(found_);
    const qint64 wanted = std::min<qint64>(
        page->release_count, qint64(run.AlbumLimit()) - run.AlbumsRead());
    expected_requests_ += int(std::clamp<qint64>(
        (wanted + kMusicBrainzPageSize - 1) / kMusicBrainzPageSize - 1, 0,
        100000));
    run.Window().SetProgressMaximum(expected_requests_);
  }
  for (MusicBrainzRelease& release : page->releases) {
    if (!run.MayReadMore()) break;
    release.artist = artist.name;
    Add(release, run);
    run.Window().ProcessOnePendingMessage();
  }
  // Paged by what came, so that a short page is not skipped over.
  offset_ += page->returned;
  first_page_ = page->returned == 0 || offset_ >= page->release_count;
  if (first_page_) {
    ++next_;
    offset_ = 0;
  }
  return true;
}

bool MusicBrainzSource::ReadLookup(Answer answer, SourceRun& run) {
  const MusicBrainzRelease& hit = releases_[next_++];
  if (answer.kind == AnswerKind::kStopped ||
      answer.kind == AnswerKind::kNoConnection) {
    run.EndsShort(ShortfallOf(answer.kind));
    return false;
  }
  // One release that does not read is left out; the others may.
  std::optional<MusicBrainzRelease> release;
  if (answer.kind == AnswerKind::kOk) release = ReadRelease(answer.body);
  if (!release) {
    run.EndsShort(ShortfallOf(answer.kind));
    return true;
  }
  if (release->artist.isEmpty()) release->artist = hit.artist;
  Add(*release, run);
  return true;
}

void MusicBrainzSource::Add(const MusicBrainzRelease& release, SourceRun& run) {
  run.BeginAlbums();
  run.Show(FoundStatus(ToAnsi(release.title)));
  AddRelease(run.Window(), run.Values(), release);
  run.CountAlbum();
}

}  // namespace albumhound

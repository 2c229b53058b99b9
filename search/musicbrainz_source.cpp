/*
 * Turns the service's answers into artist and album nodes of the catalogue tree. FirstRequest
 * fixes the mode, and ReadFirst fills the work list: artists_ in artist mode, the grouped hits in
 * title mode. After that NextRequest builds the URL for the entry at next_, Ask fetches it within
 * the rate limit, and Read takes in the answer and moves next_ or offset_ on; an empty request
 * means that nothing is left to ask. Node pointers are kept from one answer to the next, so they
 * are looked up in the tree before they are used again.
 */
#include "search/musicbrainz_source.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "common/code_page.h"
#include "common/text.h"
#include "search/album_nodes.h"
#include "search/musicbrainz_artists.h"
#include "search/musicbrainz_nodes.h"
#include "search/musicbrainz_query.h"
#include "search/musicbrainz_search.h"
#include "search/musicbrainz_words.h"
#include "search/result_filter.h"
#include "search/search_runner.h"
#include "search/status_texts.h"

namespace albumhound {
namespace {

// Whether `node` is still a child of `parent` (null: the top): the user may
// delete nodes while the run waits for an answer. Compares pointers only.
bool StillThere(const CatalogueTree& tree, const CatalogueNode* parent,
                const CatalogueNode* node) {
  // Null stands for a node not made yet: after NextArtist, or for a new key of
  // title_artist_nodes_.
  if (node == nullptr) return false;
  for (CatalogueNode* n = parent ? tree.FirstChild(parent)
                                 : tree.FirstTopLevel();
       n != nullptr; n = tree.NextSibling(n)) {
    if (n == node) return true;
  }
  return false;
}

// The release's first credited artist, named by the whole credit.
MusicBrainzArtist CreditedArtist(const MusicBrainzRelease& release) {
  MusicBrainzArtist artist;
  artist.id = release.artist_id;
  artist.name = release.artist;
  artist.disambiguation = release.artist_disambiguation;
  return artist;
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
  // Answered without taking a turn or moving the progress bar.
  if (request.isEmpty()) return {AnswerKind::kNoConnection, {}};
  StopFlag& stop = run.Stop();
  for (int attempt = 1;; ++attempt) {
    if (!rate_.WaitTurn(stop)) return {AnswerKind::kStopped, {}};
    HttpReply reply = fetcher_.FetchJson(request);
    // Counts each try, so retries of the first request are already in requests_ when ReadFirst
    // sets the maximum.
    run.Window().SetProgressPosition(++requests_);
    // Tested before the status, so that a reply cut short by a Stop is not reported as a lost
    // connection or a bad answer.
    if (stop.load()) return {AnswerKind::kStopped, {}};
    if (reply.status == 503 || reply.status == 429) {
      if (attempt >= kServiceTries) return {AnswerKind::kBusy, {}};
      // Both the wait and the text name the coming try: after the first busy answer that is try 2.
      // The current time goes along because HTTP allows Retry-After to be a date.
      const PaceClock::Duration wait = RetryWait(
          reply.retry_after, attempt + 1, QDateTime::currentDateTimeUtc());
      // The cast drops fractions: a wait of 2.5 s is shown as 2.
      run.ShowPassing(BusyWaitStatus(
          std::chrono::duration_cast<std::chrono::seconds>(wait).count(),
          attempt + 1));
      const bool waited = rate_.Clock().Wait(wait, stop);
      // Restored before the result is tested, so the waiting text goes away after a Stop too.
      run.RestoreShown();
      if (!waited) return {AnswerKind::kStopped, {}};
      continue;
    }
    if (reply.status == 0) return {AnswerKind::kNoConnection, {}};
    // Any other status, such as 404, counts as unreadable: that ends an artist's browsing but
    // costs title mode only the one album.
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
  artists_ =
      TakeArtists(std::move(*hits), SplitSearchWords(run.Window().SearchText()),
                  kMusicBrainzArtists);
  if (artists_.empty()) return FirstRead::kNotFound;
  // One page per artist to begin with: after 1 request and 5 artists the maximum is 6.
  // ReadArtistPage adds the further pages once it knows an artist's release count.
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
    if (PassesMusicBrainzWordTest(words, {hit.title})) {
      groups_.Add(std::move(hit));
    }
  }
  // Also empty when hits came, but none passed the word test or none belongs to an album.
  if (groups_.Albums().empty()) return FirstRead::kNotFound;
  run.AnnounceCount(qint64(groups_.Albums().size()));
  // The count announced covers all groups, but only the first wanted_ are looked up: 40 albums
  // under a limit of 25 announce 40 and ask for 25.
  wanted_ = std::min(groups_.Albums().size(), size_t(run.AlbumLimit()));
  // The artists of the albums shown, each once, so that names shared by
  // two of them are told apart.
  QSet<QString> ids;
  for (size_t i = 0; i < wanted_; ++i) {
    MusicBrainzArtist artist = CreditedArtist(groups_.Albums()[i].release);
    // An artist without an id cannot be told from a namesake here; ReadLookup files such albums by
    // the credit's text.
    if (artist.id.isEmpty() || ids.contains(artist.id)) continue;
    ids.insert(artist.id);
    artists_.push_back(std::move(artist));
  }
  run.Window().SetProgressMaximum(requests_ + int(wanted_));
  return FirstRead::kAlbums;
}

// Moves nothing itself: the same request comes back until ReadArtistPage or ReadLookup has
// advanced offset_ or next_.
QByteArray MusicBrainzSource::NextRequest(SourceRun& /*run*/) {
  if (artist_mode_) {
    if (next_ >= artists_.size()) return {};
    return ArtistReleasesUrl(base_, artists_[next_].id, offset_);
  }
  if (next_ >= wanted_) return {};
  return ReleaseLookupUrl(base_, groups_.Albums()[next_].release.id);
}

bool MusicBrainzSource::Read(Answer answer, SourceRun& run) {
  return artist_mode_ ? ReadArtistPage(std::move(answer), run)
                      : ReadLookup(std::move(answer), run);
}

bool MusicBrainzSource::ReadArtistPage(Answer answer, SourceRun& run) {
  std::optional<MusicBrainzReleasePage> page;
  if (answer.kind == AnswerKind::kOk) page = ReadArtistReleases(answer.body);
  // Unlike a failed lookup, a failed page ends the run: offset_ has not moved, so going on would
  // ask for the same page again.
  if (!page) {
    run.EndsShort(ShortfallOf(answer.kind));
    return false;
  }
  if (first_page_) {
    release_count_ = page->release_count;
    const qint64 wanted = std::min<qint64>(
        page->release_count, qint64(run.AlbumLimit()) - run.AlbumsRead());
    // Pages rounded up, less the one ReadArtists counted. If a page held 100, 250 wanted releases
    // would make 3 pages and add 2; none wanted gives -1, which the clamp raises to 0.
    expected_requests_ += int(std::clamp<qint64>(
        (wanted + kMusicBrainzPageSize - 1) / kMusicBrainzPageSize - 1, 0,
        100000));
    run.Window().SetProgressMaximum(expected_requests_);
    first_page_ = false;
    // Until the editions are seen, every release may be an album.
    announced_ = found_ + release_count_;
    run.AnnounceCount(announced_);
  }
  for (MusicBrainzRelease& release : page->releases) {
    Show(std::move(release), run);
  }
  // Paged by what came, so that a short page is not skipped over.
  offset_ += page->returned;
  // An empty page ends the paging even if the count promises more, since the offset would stay
  // where it is.
  const bool last = page->returned == 0 || offset_ >= page->release_count;
  // Albums seen, and the releases not taken, which may each be one.
  const qint64 albums = qint64(groups_.Albums().size()) + skipped_ +
                        std::max(0, release_count_ - offset_);
  // The count shrinks as releases fall into groups: with 30 releases, a first page of 25 that
  // forms 10 albums takes it from 30 to 10 + 5 = 15.
  if (found_ + albums != announced_) {
    announced_ = found_ + albums;
    run.AnnounceCount(announced_);
  }
  if (last || !run.MayReadMore()) {
    // Added before NextArtist clears the groups and skipped_, so that later artists count on from
    // this total.
    found_ += albums;
    NextArtist();
  }
  return true;
}

void MusicBrainzSource::Show(MusicBrainzRelease release, SourceRun& run) {
  // Past the limit or a Stop, only the albums shown take editions.
  if (!groups_.Has(release) && !run.MayReadMore()) {
    ++skipped_;
    return;
  }
  size_t index = 0;
  switch (groups_.Add(std::move(release), &index)) {
    case EditionAdded::kNotAlbum:
      return;
    case EditionAdded::kNewAlbum: {
      run.BeginAlbums();
      CatalogueTree& tree = run.Window().Tree();
      // Made with the first album, so an artist without albums gets no node, and made anew if the
      // user has deleted it.
      if (!StillThere(tree, nullptr, artist_node_)) {
        artist_node_ =
            AddArtistNode(tree, ArtistNodeName(artists_[next_], artists_));
      }
      const MusicBrainzRelease& shown = groups_.Albums()[index].release;
      run.Show(FoundStatus(ToAnsi(shown.title)));
      // Add puts a new group at the end of Albums(), so appending here keeps album_nodes_ in step
      // with its indexes. Each new album must append exactly one node.
      album_nodes_.push_back(AddReleaseNode(tree, artist_node_, shown));
      run.CountAlbum();
      // Handling a message may let the user delete nodes or stop the run, hence the fresh checks
      // for every release.
      run.Window().ProcessOnePendingMessage();
      return;
    }
    case EditionAdded::kRepresentative:
    case EditionAdded::kOther: {
      // The better edition, or the earlier year.
      CatalogueTree& tree = run.Window().Tree();
      // An album the user deleted is not brought back. The artist's node is tested first because
      // the second test walks its children.
      if (StillThere(tree, nullptr, artist_node_) &&
          StillThere(tree, artist_node_, album_nodes_[index])) {
        ReplaceReleaseNode(tree, album_nodes_[index],
                           groups_.Albums()[index].release);
      }
      return;
    }
  }
}

// Clears what belongs to one artist. groups_ and album_nodes_ must go together, as they share
// indexes; found_, announced_ and expected_requests_ run on over all artists.
void MusicBrainzSource::NextArtist() {
  ++next_;
  offset_ = 0;
  first_page_ = true;
  release_count_ = 0;
  skipped_ = 0;
  groups_ = MusicBrainzAlbumGroups();
  artist_node_ = nullptr;
  album_nodes_.clear();
}

bool MusicBrainzSource::ReadLookup(Answer answer, SourceRun& run) {
  // Moved on before the answer is judged, so a failed lookup is not asked for again. The reference
  // stays good because title mode adds no groups after ReadReleases.
  const MusicBrainzAlbum& album = groups_.Albums()[next_++];
  // These two would spoil the following lookups as well, so they end the run; a busy or unreadable
  // answer loses one album.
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
  if (release->artist.isEmpty()) release->artist = album.release.artist;
  // The album's year: the group's first, or its earliest edition's.
  if (!album.release.year.isEmpty()) release->year = album.release.year;
  run.BeginAlbums();
  run.Show(FoundStatus(ToAnsi(release->title)));
  CatalogueTree& tree = run.Window().Tree();
  MusicBrainzArtist credited = CreditedArtist(album.release);
  // The search hit's credit comes first, since artists_ was built from the hits and ArtistNodeName
  // compares against it.
  if (credited.id.isEmpty()) credited = CreditedArtist(*release);
  CatalogueNode* artist = nullptr;
  if (credited.id.isEmpty()) {
    // Without an id only the credit's text tells artists apart.
    artist = FindArtistNode(tree, ToAnsi(release->artist));
    if (artist == nullptr) artist = AddArtistNode(tree, release->artist);
  } else {
    // One node per artist, as in artist mode.
    CatalogueNode*& node = title_artist_nodes_[credited.id];
    if (!StillThere(tree, nullptr, node)) {
      node = AddArtistNode(tree, ArtistNodeName(credited, artists_));
    }
    artist = node;
  }
  AddReleaseNode(tree, artist, *release);
  run.CountAlbum();
  return true;
}

}  // namespace albumhound

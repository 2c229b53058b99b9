/*
 * Feeds a search run from gnudb in two kinds of step: a result page fills a queue with the hits
 * that pass the word test, then one request per queued hit fetches its entry for the tree.
 * FirstRequest sets the words and the mode and comes before the other requests. Ask fetches,
 * ReadFirst or Read takes the answer, and NextRequest picks the next URL and notes in asked_page_
 * which kind it is, which Read relies on. The page number and the sets of hits are never reset, so
 * one object serves one run.
 */
#include "search/gnudb_source.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <utility>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "common/text.h"
#include "search/album_nodes.h"
#include "search/gnudb_request.h"
#include "search/musicbrainz_query.h"
#include "search/result_filter.h"
#include "search/search_runner.h"
#include "search/status_texts.h"

namespace albumhound {
namespace {

// The word test: every word within the name, letter case aside.
bool HoldsEveryWord(const QStringList& words, const QString& name) {
  // Only the name is folded here, so the words must come folded already. An empty word list
  // accepts every name.
  const QString folded = FoldCase(name);
  return std::all_of(words.begin(), words.end(), [&](const QString& word) {
    return folded.contains(word);
  });
}

// What a page that is no result says, or its HTTP status when it says
// nothing but fails.
QString WordsOf(const QByteArray& body, int status) {
  const QString notice = NoticeText(body);
  if (!notice.isEmpty() || status == 200) return notice;
  return QStringLiteral("HTTP status %1").arg(status);
}

}  // namespace

GnudbSource::GnudbSource(JsonFetcher& fetcher, const Settings& settings,
                         PaceClock& clock)
    : fetcher_(fetcher),
      clock_(clock),
      base_(CheckedServiceBase(settings.GnudbUrl)),
      contact_(settings.Contact.trimmed()) {}

QString GnudbSource::ServiceName() const {
  return QString::fromLatin1(kGnudbName);
}

QString GnudbSource::Unready() const {
  if (!IsUsableContact(contact_)) return ContactNeededStatus(ServiceName());
  if (base_.isEmpty()) return ServiceUrlStatus(ServiceName());
  return QString();
}

QByteArray GnudbSource::FirstRequest(const QString& words, SearchMode mode) {
  artist_mode_ = mode == SearchMode::kArtist;
  words_ = words;
  return GnudbSearchUrl(base_, words_, page_);
}

// Only a 503 leads to another try. kOk means no more than that a whole body came, whatever its
// HTTP status, so the readers look at status_ themselves.
Answer GnudbSource::Ask(const QByteArray& request, SourceRun& run) {
  StopFlag& stop = run.Stop();
  for (int attempt = 1;; ++attempt) {
    HttpReply reply = fetcher_.FetchJson(request);
    ++requests_;
    // Checked before the reply is judged: a stop can cut the body too and would otherwise be
    // reported as a lost connection.
    if (stop.load()) return {AnswerKind::kStopped, {}};
    status_ = reply.status;
    if (reply.status == 503) {
      // The last try returns at once, without a wait that no request would follow.
      if (attempt >= kServiceTries) return {AnswerKind::kBusy, {}};
      // `attempt + 1` is the number of the coming try: after the first 503 the wait and the status
      // line are for try 2.
      const PaceClock::Duration wait = RetryWait(
          reply.retry_after, attempt + 1, QDateTime::currentDateTimeUtc());
      run.ShowPassing(BusyWaitStatus(
          ServiceName(),
          std::chrono::duration_cast<std::chrono::seconds>(wait).count(),
          attempt + 1, kServiceTries));
      const bool waited = clock_.Wait(wait, stop);
      // The passing status is taken back whether the wait ran out or was stopped.
      run.RestoreShown();
      if (!waited) return {AnswerKind::kStopped, {}};
      continue;
    }
    // A body cut by a stall or a reset would read as fewer albums or
    // tracks than there are.
    if (reply.status == 0 || !reply.complete) {
      return {AnswerKind::kNoConnection, {}};
    }
    // Whatever else came is read: a notice is the service's own words.
    return {AnswerKind::kOk, std::move(reply.body)};
  }
}

FirstRead GnudbSource::ReadFirst(QByteArray body, SourceRun& run) {
  const std::optional<GnudbPage> page = ReadGnudbPage(body);
  if (!page) {
    run.ServiceSays(WordsOf(body, status_));
    return FirstRead::kUnreadable;
  }
  if (page->count <= 0) return FirstRead::kNotFound;
  // A count without a single hit is no page that could be read.
  if (page->hits.empty()) return FirstRead::kUnreadable;
  run.AnnounceCount(page->count);
  run.Window().SetProgressMaximum(run.ResultCount());
  // This only queues hits. The result is kAlbums even if none passes the word test; NextRequest
  // then asks for page 2, unless this page was the last.
  TakePage(*page, run);
  return FirstRead::kAlbums;
}

void GnudbSource::TakePage(const GnudbPage& page, SourceRun& run) {
  const QStringList words = SplitSearchWords(run.Window().SearchText());
  bool any_new = false;
  for (const GnudbHit& hit : page.hits) {
    const QString key = hit.category + u'/' + hit.disc_id;
    if (seen_.contains(key)) continue;
    seen_.insert(key);
    any_new = true;
    // Counted before the word test, because the heading's count covers hits that fail it too. With
    // a count of 3 and three new hits of which one passes, hits_seen_ is 3, paging ends and one
    // entry is pending.
    ++hits_seen_;
    if (HoldsEveryWord(words, artist_mode_ ? hit.artist : hit.title)) {
      pending_.push_back(hit);
    }
  }
  // A page that repeats the ones before would be asked for ever.
  if (!any_new || hits_seen_ >= page.count) last_page_ = true;
}

QByteArray GnudbSource::NextRequest(SourceRun& /*run*/) {
  // Queued entries go first, so a further result page is asked for only once the queue is empty.
  if (!pending_.empty()) {
    asked_page_ = false;
    // The hit stays in the queue here; ReadEntry takes it off, so each entry request needs exactly
    // one Read after it.
    const GnudbHit& hit = pending_.front();
    return use_links_
               ? GnudbEntryUrl(base_, hit.category, hit.disc_id)
               : GnudbReadUrl(base_, hit.category, hit.disc_id, contact_);
  }
  if (last_page_) return QByteArray();
  asked_page_ = true;
  // FirstRequest asked for page 1, so the first page requested here is 2.
  return GnudbSearchUrl(base_, words_, ++page_);
}

bool GnudbSource::Read(Answer answer, SourceRun& run) {
  if (!asked_page_) return ReadEntry(std::move(answer), run);
  if (answer.kind != AnswerKind::kOk) {
    run.EndsShort(ShortfallOf(answer.kind));
    return false;
  }
  const std::optional<GnudbPage> page = ReadGnudbPage(answer.body);
  if (!page) {
    run.ServiceSays(WordsOf(answer.body, status_));
    run.EndsShort(Shortfall::kUnreadable);
    return false;
  }
  TakePage(*page, run);
  return true;
}

bool GnudbSource::ReadEntry(Answer answer, SourceRun& run) {
  // A copy, since pop_front destroys the element. Taking the hit off before anything can fail
  // means that a bad entry is not asked for again.
  const GnudbHit hit = pending_.front();
  pending_.pop_front();
  if (answer.kind == AnswerKind::kOk && !use_links_) {
    const CddbReadAnswer cddb = ReadCddbAnswer(answer.body);
    if (cddb.code == 0) {
      // No CDDB read here: the page's links give the entries.
      use_links_ = true;
      // Asks for the same hit again, so that it is not lost by the switch. The new answer also
      // replaces status_ and is judged by the code below, like any entry read through its link.
      answer = Ask(GnudbEntryUrl(base_, hit.category, hit.disc_id), run);
    } else if (status_ == 200 && cddb.code == 210 && cddb.complete) {
      if (const std::optional<XmcdEntry> entry = ReadXmcdEntry(cddb.entry)) {
        Show(*entry, hit, run);
        return true;
      }
      // The server answered properly and only this entry is unreadable, so the run goes on with
      // the next hit.
      run.EndsShort(Shortfall::kUnreadable);
      return true;
    } else {
      run.ServiceSays(cddb.code == 210
                          ? QStringLiteral("an entry came cut short")
                          : QString::number(cddb.code) + u' ' + cddb.message);
      run.EndsShort(Shortfall::kUnreadable);
      // Not found (401) and a corrupt entry (403) are this entry's; any
      // other refusal is the server's and holds for every entry.
      return cddb.code == 401 || cddb.code == 403 || cddb.code == 210;
    }
  }
  // Failed requests of both kinds end here, and so does a failed second request after the switch
  // to links.
  if (answer.kind != AnswerKind::kOk) {
    run.EndsShort(ShortfallOf(answer.kind));
    return false;
  }
  std::optional<XmcdEntry> entry;
  // An error page is never parsed as an entry; with any other status the hit counts as unreadable
  // and the run goes on.
  if (status_ == 200) entry = ReadXmcdEntry(answer.body);
  if (!entry) {
    run.EndsShort(Shortfall::kUnreadable);
    return true;
  }
  Show(*entry, hit, run);
  return true;
}

void GnudbSource::Show(const XmcdEntry& entry, const GnudbHit& hit,
                       SourceRun& run) {
  run.BeginAlbums();
  run.Show(FoundStatus(ToAnsi(entry.title)));
  CatalogueTree& tree = run.Window().Tree();
  const QByteArray artist_text = ToAnsi(entry.artist);
  // Under one node per artist, so that the duplicate filter sees its
  // resubmissions side by side.
  CatalogueNode* artist = FindArtistNode(tree, artist_text);
  // Only the first album of an artist adds the node; later ones are put below it.
  if (artist == nullptr) {
    NodeCells cells;
    cells[kName] = entry.artist;
    artist = tree.AddNode(nullptr, std::move(cells), artist_text);
  }
  NodeCells cells;
  cells[kName] = entry.title;
  const QString year = entry.year.isEmpty() ? hit.year : entry.year;
  // The cell stays empty unless the year reads as a number of at least 1.
  if (TextToInt(ToAnsi(year)) >= 1) cells[kYearNumber] = year;
  cells[kTime] = entry.total_time.isEmpty() ? hit.total_time : entry.total_time;
  // The category is the last resort and has at least one letter, so an album always gets a genre.
  cells[kGenre] = !entry.genre.isEmpty() ? entry.genre
                  : !hit.genre.isEmpty() ? hit.genre
                                         : hit.category;
  CatalogueNode* album =
      tree.AddNode(artist, std::move(cells), ToAnsi(entry.title));
  int number = 0;
  for (const XmcdTrack& track : entry.tracks) {
    NodeCells track_cells;
    track_cells[kName] = track.title;
    // Tracks use the column that holds the year for albums; their numbers follow the order in the
    // entry, from 1.
    track_cells[kYearNumber] = QString::number(++number);
    track_cells[kTime] = track.time;
    tree.AddNode(album, std::move(track_cells), ToAnsi(track.title));
  }
  // Counted first, so that the progress position includes this album.
  run.CountAlbum();
  run.Window().SetProgressPosition(run.AlbumsRead());
}

}  // namespace albumhound

/*
 * Drives one search from the search box to the final status line, whatever the source. RunSearch
 * turns away calls that must change nothing, switches to the busy look, asks for and reads a first
 * answer, then loops over further requests while SourceRun allows another album. Through SourceRun
 * the source empties the catalogue, counts albums and gives its reason for stopping short, and
 * RunSearch picks the ending from that. Every return after the busy look is on must bring back the
 * arrow cursor and hide the Stop button.
 */
#include "search/search_runner.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <climits>
#include <utility>

#include "search/result_filter.h"
#include "search/search_start.h"

namespace albumhound {
namespace {

// Restores the idle look after an early end.
void EndEarly(SearchWindow& window) {
  window.ShowArrowCursor();
  window.SetStopButtonVisible(false);
}

SearchEnd EndWith(SearchWindow& window, const QString& text, SearchEnd end) {
  window.SetStatusText(text);
  window.RepaintStatus();
  EndEarly(window);
  return end;
}

// The end of a run that read nothing because of `answer`; `words` are the
// service's own, when it said something else than a result.
SearchEnd EndWithout(SearchWindow& window, AnswerKind answer,
                     const QString& service, const QString& words = {}) {
  switch (answer) {
    case AnswerKind::kStopped:
      return EndWith(window, StoppedStatus(), SearchEnd::kStopped);
    case AnswerKind::kBusy:
      return EndWith(window, BusyStatus(service), SearchEnd::kBadAnswer);
    case AnswerKind::kUnreadable:
      return EndWith(window,
                     words.isEmpty() ? UnreadableAnswerStatus(service)
                                     : ServiceSaysStatus(service, words),
                     SearchEnd::kBadAnswer);
    case AnswerKind::kNoConnection:
    case AnswerKind::kOk:
      break;
  }
  return EndWith(window, NoConnectionStatus(), SearchEnd::kNoConnection);
}

// Turns a reason back into an answer kind, so a run whose later request failed before any album
// ends with the same text as a failed first request.
AnswerKind AnswerOf(Shortfall why) {
  switch (why) {
    case Shortfall::kBusy:
      return AnswerKind::kBusy;
    case Shortfall::kUnreadable:
      return AnswerKind::kUnreadable;
    case Shortfall::kNoConnection:
      return AnswerKind::kNoConnection;
    case Shortfall::kNone:
      break;
  }
  return AnswerKind::kOk;
}

}  // namespace

SourceRun::SourceRun(SearchWindow& window, const Settings& settings,
                     StopFlag& stop)
    : window_(window),
      stop_(stop),
      limit_(settings.MaxAlbumCheck ? settings.MaxAlbum : INT_MAX) {
  // SearchRun starts with this false, and MayReadMore would then refuse the first album.
  values_.KeepParsing = true;
}

bool SourceRun::MayReadMore() const {
  return values_.KeepParsing && read_ < limit_ && !stop_.load();
}

void SourceRun::AnnounceCount(qint64 count) {
  Show(AlbumsFoundStatus(count));
  // The line shows the full count but the summary is capped: 120 found with a limit of 50 stores
  // 50. The clamp needs a limit of at least 0; RunSearch ends runs with a lower one before
  // ReadFirst.
  result_count_ = int(std::clamp<qint64>(count, 0, limit_));
}

void SourceRun::BeginAlbums() {
  if (begun_) return;
  begun_ = true;
  window_.Tree().ClearAll();
}

void SourceRun::Show(const QString& text) {
  shown_ = text;
  ShowPassing(text);
}

void SourceRun::ShowPassing(const QString& text) {
  window_.SetStatusText(text);
  window_.RepaintStatus();
}

void SourceRun::RestoreShown() { ShowPassing(shown_); }

SearchEnd RunSearch(SearchWindow& window, AlbumSource& source,
                    ConnectionDialog& dialog, const Settings& settings,
                    StopFlag& stop) {
  if (ActiveSearch::Running()) return SearchEnd::kAlreadyRunning;
  QString words = window.SearchText();
  if (IsBlankSearchText(words)) return SearchEnd::kNoWords;
  if (const QString why = source.Unready(); !why.isEmpty()) {
    window.SetStatusText(why);
    window.RepaintStatus();
    return SearchEnd::kNeedsSetting;
  }
  // Created only after the Running check: a nested object would clear the flag on destruction
  // while the outer run goes on. The destructor clears it on every return below.
  ActiveSearch active;

  AddToHistory(window.SearchHistory(), window.SearchText(), words);
  window.SetStatusText(QString());
  window.ShowWaitCursor();
  // Cleared before the button appears, so an old Stop cannot end this run and a new click is not
  // lost.
  stop.store(false);
  window.SetStopButtonVisible(true);

  SourceRun run(window, settings, stop);
  run.Values().Words = CollapseBlanks(words);
  const QString service = source.ServiceName();
  const QByteArray first_request =
      source.FirstRequest(run.Values().Words, window.Mode());
  Answer first;
  if (!first_request.isEmpty()) {
    first = source.Ask(first_request, run);
    // The dialog reports DialUpStarted; only a started dial-up is retried.
    if (first.kind == AnswerKind::kNoConnection && dialog.Run()) {
      first = source.Ask(first_request, run);
    }
  }
  if (first.kind != AnswerKind::kOk) {
    return EndWithout(window, first.kind, service);
  }
  if (stop.load()) return EndWithout(window, AnswerKind::kStopped, service);
  // A negative limit reads no album either; it is taken like 0.
  if (settings.MaxAlbumCheck && settings.MaxAlbum <= 0) {
    return EndWithout(window, AnswerKind::kNoConnection, service);
  }

  switch (source.ReadFirst(std::move(first.body), run)) {
    case FirstRead::kNotFound:
      return EndWith(window, NotFoundStatus(), SearchEnd::kNotFound);
    case FirstRead::kNoList:
      return EndWithout(window, AnswerKind::kNoConnection, service);
    case FirstRead::kUnreadable:
      return EndWithout(window, AnswerKind::kUnreadable, service,
                        run.ServiceWords());
    case FirstRead::kCountOnly:
      // The status keeps the count; the catalogue is left as it was.
      EndEarly(window);
      return SearchEnd::kNoPageCount;
    case FirstRead::kAlbums:
      break;
  }

  while (run.MayReadMore()) {
    const QByteArray request = source.NextRequest(run);
    if (request.isEmpty()) break;
    // The message may be a Stop click, or another search command, which ActiveSearch turns away.
    window.ProcessOnePendingMessage();
    if (!source.Read(source.Ask(request, run), run)) break;
  }

  // The catalogue has not been emptied here. Stop is tested first because ShortfallOf gives it no
  // reason, and it would otherwise read as "Not found".
  if (!run.Begun()) {
    if (stop.load()) return EndWithout(window, AnswerKind::kStopped, service);
    if (run.Why() == Shortfall::kNone) {
      return EndWith(window, NotFoundStatus(), SearchEnd::kNotFound);
    }
    return EndWithout(window, AnswerOf(run.Why()), service, run.ServiceWords());
  }
  // Duplicates go before the albums are counted: with a result count of 50, all read and kept, and
  // 3 duplicates, the line says "Albums showed 47 of 50".
  if (settings.Filter) RemoveDuplicateAlbums(window);
  window.ShowArrowCursor();
  window.SetStatusText(AlbumsShowedStatus(window.Tree().CountAlbums(),
                                          run.ResultCount(), run.Why(), service,
                                          run.ServiceWords()));
  window.RepaintStatus();
  window.SetProgressPosition(0);
  window.SetStopButtonVisible(false);
  // A Stop after albums were read counts as kAlbumsRead unless a reason was given.
  return run.Why() == Shortfall::kNone ? SearchEnd::kAlbumsRead
                                       : SearchEnd::kIncomplete;
}

Shortfall ShortfallOf(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::kBusy:
      return Shortfall::kBusy;
    case AnswerKind::kNoConnection:
      return Shortfall::kNoConnection;
    // An answer that arrived and still went wrong is taken as one that could not be read.
    case AnswerKind::kUnreadable:
    case AnswerKind::kOk:
      return Shortfall::kUnreadable;
    case AnswerKind::kStopped:
      break;
  }
  return Shortfall::kNone;
}

}  // namespace albumhound

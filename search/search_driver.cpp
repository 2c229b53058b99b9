#include "search/search_driver.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "parse/result_list.h"
#include "search/album_nodes.h"
#include "search/result_filter.h"
#include "search/search_query.h"
#include "search/search_run.h"
#include "search/search_start.h"

namespace albumhound {
namespace {

// Restores the idle look after an early end.
void EndEarly(SearchWindow& window) {
  window.ShowArrowCursor();
  window.SetStopButtonVisible(false);
}

void ShowFinal(SearchWindow& window, const QString& text) {
  window.SetStatusText(text);
  window.RepaintStatus();
  EndEarly(window);
}

// Reads up to `count` albums from the front of run.Page; stops early when the
// word test clears KeepParsing. `between` runs before each album.
template <typename Between>
void ReadAlbums(SearchWindow& window, SearchRun& run, int count,
                Between between) {
  AlbumReader albums(run.Page);  // run.Page stays as it is meanwhile
  for (int i = 0; i < count; ++i) {
    between();
    ParseNextAlbum(window, run, albums);
    if (!run.KeepParsing) break;
  }
}

}  // namespace

int PagesFor(int result_count) {
  if (result_count <= 0) return 0;
  return static_cast<int>(
      (static_cast<std::int64_t>(result_count) + kAlbumsPerPage - 1) /
      kAlbumsPerPage);
}

int AlbumsOnLaterPage(int result_count, int page_number) {
  const std::int64_t pages_before_and_this =
      static_cast<std::int64_t>(kAlbumsPerPage) * page_number;
  if (result_count / pages_before_and_this > 0) return kAlbumsPerPage;
  return result_count % kAlbumsPerPage;
}

QByteArray NormalizeControls(QByteArray text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 33) c = ' ';
  }
  return text;
}

void AddToHistory(HistoryList& history, const QString& box_text,
                  const QString& words) {
  if (box_text.isEmpty()) return;
  const int existing = history.FindExact(words);
  if (existing >= 0) history.Remove(existing);
  history.Insert(0, words);
  history.Select(0);
}

SearchEnd RunSearch(SearchWindow& window, PageFetcher& fetcher,
                    ConnectionDialog& dialog, const Settings& settings,
                    StopFlag& stop) {
  if (ActiveSearch::Running()) return SearchEnd::kAlreadyRunning;
  SearchRun run;
  run.Words = window.SearchText();
  if (IsBlankSearchText(run.Words)) return SearchEnd::kNoWords;
  ActiveSearch active;

  AddToHistory(window.SearchHistory(), window.SearchText(), run.Words);
  window.SetStatusText(QString());
  window.ShowWaitCursor();
  stop.store(false);
  window.SetStopButtonVisible(true);

  run.Words = CollapseBlanks(run.Words);
  run.FirstUrl = BuildSearchUrl(run.Words, window.Mode());
  const QByteArray first_url = ToAnsi(run.FirstUrl);
  run.Page = fetcher.FetchPage(first_url);

  if (run.Page.size() < kMinPageLength) {
    // A download cut short by Stop says nothing about the connection.
    if (stop.load()) {
      ShowFinal(window, QStringLiteral("Stopped"));
      return SearchEnd::kStopped;
    }
    // The dialog reports DialUpStarted; it starts out false for every dialog.
    const bool dial_up_started = dialog.Run();
    if (dial_up_started) {
      run.Page = fetcher.FetchPage(first_url);
      run.Retried = run.Page.size() >= kMinPageLength;
    }
    if (dial_up_started && !run.Retried && stop.load()) {
      ShowFinal(window, QStringLiteral("Stopped"));
      return SearchEnd::kStopped;
    }
    if (!dial_up_started || !run.Retried) {
      ShowFinal(window, QStringLiteral("Check Internet Connection"));
      return SearchEnd::kNoConnection;
    }
  }

  const bool found = SkipToList(run.Page);
  // A negative limit reads no album either; it is taken like 0.
  const bool no_albums_allowed =
      settings.MaxAlbumCheck && settings.MaxAlbum <= 0;
  if (stop.load() || !found || no_albums_allowed) {
    if (stop.load()) {
      ShowFinal(window, QStringLiteral("Stopped"));
      return SearchEnd::kStopped;
    }
    ShowFinal(window, QStringLiteral("Check Internet Connection"));
    return SearchEnd::kNoConnection;
  }

  run.ResultCount = ReadResultCount(run.Page);
  if (run.ResultCount <= 0) {
    ShowFinal(window, QStringLiteral("Not found"));
    return SearchEnd::kNotFound;
  }
  window.SetStatusText(QString::number(run.ResultCount) +
                       QStringLiteral(" Albums found"));
  window.RepaintStatus();

  if (settings.MaxAlbumCheck && run.ResultCount > settings.MaxAlbum) {
    run.ResultCount = settings.MaxAlbum;
  }

  run.PageCount = ReadPageCount(run.Page);
  if (run.PageCount == 0) {
    EndEarly(window);
    return SearchEnd::kNoPageCount;
  }

  run.PageNumber = 1;
  run.AlbumsOnPage =
      run.ResultCount >= kAlbumsPerPage ? kAlbumsPerPage : run.ResultCount;
  run.KeepParsing = true;
  window.Tree().ClearAll();

  // The first page is read as it came; line breaks inside cells stay.
  ReadAlbums(window, run, run.AlbumsOnPage, [&window] {
    window.ProcessOnePendingMessage();
    window.SetProgressPosition(1);
  });

  if (run.PageCount > 1 && run.KeepParsing) {
    run.PageCount = PagesFor(run.ResultCount);
    window.SetProgressMaximum(run.PageCount);
    for (run.PageNumber = 2; run.PageNumber <= run.PageCount;
         ++run.PageNumber) {
      if (stop.load()) break;
      window.ProcessOnePendingMessage();
      run.Page = NormalizeControls(
          fetcher.FetchPage(ToAnsi(PageUrl(run.FirstUrl, run.PageNumber))));
      if (!SkipToList(run.Page)) {
        window.ShowArrowCursor();
        break;
      }
      ReadPageCount(run.Page);  // only consumes the header
      run.AlbumsOnPage = AlbumsOnLaterPage(run.ResultCount, run.PageNumber);
      window.SetProgressPosition(run.PageNumber);
      ReadAlbums(window, run, run.AlbumsOnPage, [] {});
      if (!run.KeepParsing) break;
    }
  }

  if (settings.Filter) RemoveDuplicateAlbums(window);
  window.ShowArrowCursor();
  window.SetStatusText(QStringLiteral("Albums showed ") +
                       QString::number(window.Tree().CountAlbums()) +
                       QStringLiteral(" of ") +
                       QString::number(run.ResultCount));
  window.RepaintStatus();
  window.SetProgressPosition(0);
  window.SetStopButtonVisible(false);
  return SearchEnd::kAlbumsRead;
}

}  // namespace albumhound

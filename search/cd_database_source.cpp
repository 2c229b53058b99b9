/*
 * Walks a search through HTML result pages: the first yields the counts and up to ten albums,
 * later ones follow until the last page or until KeepParsing is cleared. Progress lives in the
 * shared SearchRun, so order matters. ReadFirst sets FirstUrl, ResultCount and PageCount for the
 * later steps; NextRequest then raises PageNumber, which Ask and Read both rely on for that page.
 */
#include "search/cd_database_source.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>

#include "common/code_page.h"
#include "parse/result_list.h"
#include "search/album_nodes.h"
#include "search/search_query.h"
#include "search/search_run.h"
#include "search/search_runner.h"

namespace albumhound {
namespace {

// Reads up to `count` albums from the front of run.Page; stops early when the
// word test clears KeepParsing. `between` runs before each album.
template <typename Between>
void ReadAlbums(SourceRun& source_run, int count, Between between) {
  SearchRun& run = source_run.Values();
  AlbumReader albums(run.Page);  // run.Page stays as it is meanwhile
  for (int i = 0; i < count; ++i) {
    between();
    ParseNextAlbum(source_run.Window(), run, albums);
    source_run.CountAlbum();
    // Tested after counting, so the album that cleared the flag is counted too.
    if (!run.KeepParsing) break;
  }
}

}  // namespace

int PagesFor(int result_count) {
  if (result_count <= 0) return 0;
  // Rounds up: 21 albums give (21 + 9) / 10 = 3 pages. The sum is 64-bit because it could overflow
  // an int near its maximum.
  return static_cast<int>(
      (static_cast<std::int64_t>(result_count) + kAlbumsPerPage - 1) /
      kAlbumsPerPage);
}

int AlbumsOnLaterPage(int result_count, int page_number) {
  const std::int64_t pages_before_and_this =
      static_cast<std::int64_t>(kAlbumsPerPage) * page_number;
  // With 25 results, page 2 gives 25 / 20 = 1, a full page; page 3 gives 25 / 30 = 0, so 25 % 10 =
  // 5 are left. page_number must not be 0, which would divide by zero.
  if (result_count / pages_before_and_this > 0) return kAlbumsPerPage;
  return result_count % kAlbumsPerPage;
}

QByteArray NormalizeControls(QByteArray text) {
  for (char& c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and become
    // blanks too.
    if (static_cast<unsigned char>(c) < 33) c = ' ';
  }
  return text;
}

QString CdDatabaseSource::ServiceName() const {
  return QStringLiteral("freedb");
}

QByteArray CdDatabaseSource::FirstRequest(const QString& words,
                                          SearchMode mode) {
  first_url_ = BuildSearchUrl(words, mode);
  return ToAnsi(first_url_);
}

Answer CdDatabaseSource::Ask(const QByteArray& request, SourceRun& run) {
  QByteArray page = fetcher_.FetchPage(request);
  if (run.Values().PageNumber >= 2) {
    // Later pages are read normalised, the first as it came.
    return {AnswerKind::kOk, NormalizeControls(std::move(page))};
  }
  if (page.size() >= kMinPageLength) return {AnswerKind::kOk, std::move(page)};
  // A download cut short by Stop says nothing about the connection.
  return {
      run.StopRequested() ? AnswerKind::kStopped : AnswerKind::kNoConnection,
      {}};
}

FirstRead CdDatabaseSource::ReadFirst(QByteArray body, SourceRun& source_run) {
  SearchRun& run = source_run.Values();
  run.FirstUrl = first_url_;
  run.Page = std::move(body);
  if (!SkipToList(run.Page)) return FirstRead::kNoList;

  const int announced = ReadResultCount(run.Page);
  if (announced <= 0) return FirstRead::kNotFound;
  source_run.AnnounceCount(announced);
  // Read back instead of using announced, because SourceRun holds the album limit; all page
  // arithmetic rests on this value.
  run.ResultCount = source_run.ResultCount();

  run.PageCount = ReadPageCount(run.Page);
  if (run.PageCount == 0) return FirstRead::kCountOnly;

  run.PageNumber = 1;
  run.AlbumsOnPage =
      run.ResultCount >= kAlbumsPerPage ? kAlbumsPerPage : run.ResultCount;
  source_run.BeginAlbums();

  // The first page is read as it came; line breaks inside cells stay.
  SearchWindow& window = source_run.Window();
  ReadAlbums(source_run, run.AlbumsOnPage, [&window] {
    window.ProcessOnePendingMessage();
    window.SetProgressPosition(1);
  });

  // The page count read from the page is replaced by one derived from ResultCount, so 25 albums
  // need 3 pages. Setting it to 1 instead makes NextRequest return empty at once.
  if (run.PageCount > 1 && run.KeepParsing) {
    run.PageCount = PagesFor(run.ResultCount);
    window.SetProgressMaximum(run.PageCount);
  } else {
    run.PageCount = 1;
  }
  return FirstRead::kAlbums;
}

QByteArray CdDatabaseSource::NextRequest(SourceRun& source_run) {
  SearchRun& run = source_run.Values();
  if (run.PageNumber >= run.PageCount) return {};
  ++run.PageNumber;
  return ToAnsi(PageUrl(run.FirstUrl, run.PageNumber));
}

bool CdDatabaseSource::Read(Answer answer, SourceRun& source_run) {
  SearchRun& run = source_run.Values();
  run.Page = std::move(answer.body);
  if (!SkipToList(run.Page)) {
    source_run.Window().ShowArrowCursor();
    return false;
  }
  ReadPageCount(run.Page);  // only consumes the header
  run.AlbumsOnPage = AlbumsOnLaterPage(run.ResultCount, run.PageNumber);
  source_run.Window().SetProgressPosition(run.PageNumber);
  ReadAlbums(source_run, run.AlbumsOnPage, [] {});
  return run.KeepParsing;
}

}  // namespace albumhound

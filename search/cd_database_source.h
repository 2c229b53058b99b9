#ifndef ALBUMHOUND_SEARCH_CD_DATABASE_SOURCE_H_
#define ALBUMHOUND_SEARCH_CD_DATABASE_SOURCE_H_

#include <QByteArray>
#include <QString>

#include "search/album_source.h"
#include "search/page_fetcher.h"
#include "search/search_mode.h"

namespace albumhound {

// A result page lists at most this many albums.
inline constexpr int kAlbumsPerPage = 10;
// A first page shorter than this counts as no connection.
inline constexpr int kMinPageLength = 3;

// The CD database's web search: result pages of HTML, page by page.
class CdDatabaseSource : public AlbumSource {
 public:
  explicit CdDatabaseSource(PageFetcher& fetcher) : fetcher_(fetcher) {}

  QString ServiceName() const override;
  QByteArray FirstRequest(const QString& words, SearchMode mode) override;
  Answer Ask(const QByteArray& request, SourceRun& run) override;
  FirstRead ReadFirst(QByteArray body, SourceRun& run) override;
  QByteArray NextRequest(SourceRun& run) override;
  bool Read(Answer answer, SourceRun& run) override;

 private:
  PageFetcher& fetcher_;
  QString first_url_;  // wide: later pages are built from it
};

// `text` with every byte below 33 (control characters, including line breaks
// and tabs) turned into a blank.
QByteArray NormalizeControls(QByteArray text);

// The number of pages that `result_count` albums fill, at least 0.
int PagesFor(int result_count);
// How many albums page `page_number` (2 or more) of a search limited to
// `result_count` albums holds: a full page unless it is the last one.
int AlbumsOnLaterPage(int result_count, int page_number);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_CD_DATABASE_SOURCE_H_

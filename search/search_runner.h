#ifndef ALBUMHOUND_SEARCH_SEARCH_RUNNER_H_
#define ALBUMHOUND_SEARCH_SEARCH_RUNNER_H_

#include <QString>
#include <QtGlobal>

#include "search/album_source.h"
#include "search/connection_dialog.h"
#include "search/search_end.h"
#include "search/search_run.h"
#include "search/search_window.h"
#include "search/status_texts.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound {

// What a source may use of the run it serves.
class SourceRun {
 public:
  SourceRun(SearchWindow& window, const Settings& settings, StopFlag& stop);

  SearchWindow& Window() { return window_; }
  StopFlag& Stop() { return stop_; }
  bool StopRequested() const { return stop_.load(); }
  // The run's values; Album and KeepParsing are the word test's.
  SearchRun& Values() { return values_; }

  // The album limit, INT_MAX when it is off.
  int AlbumLimit() const { return limit_; }
  int AlbumsRead() const { return read_; }
  // Whether another album may be read: no stop, the word test passed so
  // far, and the limit not reached.
  bool MayReadMore() const;

  // Shows "`count` Albums found"; the summary reports `count`, or the album
  // limit when that is smaller.
  void AnnounceCount(qint64 count);
  int ResultCount() const { return result_count_; }

  // Empties the catalogue; only the first call does. A run that never calls
  // it leaves the catalogue as it was and reads as finding nothing.
  void BeginAlbums();
  // Counts one album read, whether or not it stayed in the tree.
  void CountAlbum() { ++read_; }
  // A status line that a passing one (ShowPassing) gives back.
  void Show(const QString& text);
  void ShowPassing(const QString& text);
  void RestoreShown();

  // The source leaves albums unread, or gives up; the final line says why.
  // A later kNone (a Stop) keeps the reason given before.
  void EndsShort(Shortfall why) {
    if (why != Shortfall::kNone) shortfall_ = why;
  }
  Shortfall Why() const { return shortfall_; }
  // What the service itself said of an answer that was no result (a notice,
  // an error text); the status line shows it with an unreadable end.
  void ServiceSays(const QString& words) { service_words_ = words; }
  const QString& ServiceWords() const { return service_words_; }

  bool Begun() const { return begun_; }

 private:
  SearchWindow& window_;
  StopFlag& stop_;
  SearchRun values_;
  const int limit_;
  int read_ = 0;
  int result_count_ = 0;
  bool begun_ = false;
  QString shown_;
  Shortfall shortfall_ = Shortfall::kNone;
  QString service_words_;
};

// The search command with `source`: takes the words of the window's search
// box, records them in its history and shows the busy look; asks `source`
// for its answers and puts their albums into the window's tree, telling the
// user through the status line. When the first request gets no answer,
// `dialog` is offered once. `stop` is the Stop command's flag; it is cleared
// at the start. The catalogue is replaced only by a run that gets as far as
// reading albums. Runs on the window's thread; a call made while a run is
// active (from a message handled meanwhile) does nothing.
SearchEnd RunSearch(SearchWindow& window, AlbumSource& source,
                    ConnectionDialog& dialog, const Settings& settings,
                    StopFlag& stop);

// A later request that went wrong, as the final line names it; the user's
// own Stop needs no reason.
Shortfall ShortfallOf(AnswerKind kind);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_RUNNER_H_

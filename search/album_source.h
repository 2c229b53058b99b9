#ifndef ALBUMHOUND_SEARCH_ALBUM_SOURCE_H_
#define ALBUMHOUND_SEARCH_ALBUM_SOURCE_H_

#include <QByteArray>
#include <QString>

#include "search/search_mode.h"

namespace albumhound {

class SourceRun;

// How a request went, as far as the run cares.
enum class AnswerKind {
  kOk,
  kNoConnection,  // nothing came
  kStopped,       // the Stop command came first
  kBusy,          // still busy after every try
  kUnreadable,    // an answer that is not what the service sends
};

struct Answer {
  AnswerKind kind = AnswerKind::kNoConnection;
  QByteArray body;
};

// What the first answer held.
enum class FirstRead {
  kAlbums,      // albums were, or may be, read: the run goes on
  kNotFound,    // nothing matches the words
  kNoList,      // not a result at all: taken as no connection
  kUnreadable,  // not what the service sends
  kCountOnly,   // a count was shown, but nothing can be read after it
};

// Where a search goes: says what to request next and turns each answer into
// albums through the SourceRun, which holds everything the sources share
// (the tree, the album limit, the word test, the status line). A source
// lives for one run.
class AlbumSource {
 public:
  virtual ~AlbumSource() = default;

  // The service's name in status lines ("MusicBrainz").
  virtual QString ServiceName() const = 0;
  // Why the source cannot search with the settings it has, in the user's
  // words; empty when it can. The run then sends nothing.
  virtual QString Unready() const { return QString(); }
  // The first request for `words` (blanks collapsed); empty when the
  // source's settings give no usable address.
  virtual QByteArray FirstRequest(const QString& words, SearchMode mode) = 0;
  // Sends one request and waits for its answer.
  virtual Answer Ask(const QByteArray& request, SourceRun& run) = 0;
  // Reads the first answer, and the albums it holds.
  virtual FirstRead ReadFirst(QByteArray body, SourceRun& run) = 0;
  // The request after the last one read; empty when there is none.
  virtual QByteArray NextRequest(SourceRun& run) = 0;
  // Reads a later answer, whatever its kind; false ends the run. A source
  // that gives up early says why through SourceRun::EndsShort.
  virtual bool Read(Answer answer, SourceRun& run) = 0;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_ALBUM_SOURCE_H_

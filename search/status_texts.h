#ifndef ALBUMHOUND_SEARCH_STATUS_TEXTS_H_
#define ALBUMHOUND_SEARCH_STATUS_TEXTS_H_

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace albumhound {

// Every status line a search run shows, whatever its source. `service` is
// the name of a web service as the user knows it ("MusicBrainz").

QString StoppedStatus();       // "Stopped"
QString NoConnectionStatus();  // "Check Internet Connection"
QString NotFoundStatus();      // "Not found"
// An album heading has been read; `title` is 8-bit text.
QString FoundStatus(const QByteArray& title);
// The count a source announces, followed by " Albums found".
QString AlbumsFoundStatus(qint64 count);
// The summary of a run that read albums: "Albums showed N of M".
QString AlbumsShowedStatus(int shown, int result_count);

// Why a run that had read albums ended before it read them all.
enum class Shortfall {
  kNone,
  kBusy,          // the service stayed busy after every try
  kUnreadable,    // an answer could not be read
  kNoConnection,  // a later request got no answer at all
};
// The summary followed by the reason, when there is one; with an answer
// that could not be read, `words` are what the service said instead.
QString AlbumsShowedStatus(int shown, int result_count, Shortfall shortfall,
                           const QString& service, const QString& words = {});

// A run of a web service that read nothing, and why.
QString UnreadableAnswerStatus(const QString& service);
// The service answered with `words` instead of a result: "gnudb: WORDS".
QString ServiceSaysStatus(const QString& service, const QString& words);
// A source that needs the user's e-mail address has none.
QString ContactNeededStatus(const QString& service);
// The address of the service in the settings is no http or https URL.
QString ServiceUrlStatus(const QString& service);
QString BusyStatus(const QString& service);
// Shown while waiting `seconds` before try `next_try` of `tries`.
QString BusyWaitStatus(const QString& service, qint64 seconds, int next_try,
                       int tries);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_STATUS_TEXTS_H_

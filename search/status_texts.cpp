/*
 * Builds the texts of the status line from counts, service names and the services' own words;
 * nothing here shows them or keeps state. The longer AlbumsShowedStatus starts from the short
 * summary and appends a reason in brackets, reusing ServiceSaysStatus so that quoted words look
 * the same with and without albums. Templates are filled with QString::arg, which replaces the
 * lowest-numbered marker still present.
 */
#include "search/status_texts.h"

#include "common/code_page.h"

namespace albumhound {

QString StoppedStatus() { return QStringLiteral("Stopped"); }

QString NoConnectionStatus() {
  return QStringLiteral("Check Internet Connection");
}

QString NotFoundStatus() { return QStringLiteral("Not found"); }

QString FoundStatus(const QByteArray& title) {
  return QStringLiteral("found \"") + ToWide(title) + QStringLiteral("...\"");
}

QString AlbumsFoundStatus(qint64 count) {
  return QString::number(count) + QStringLiteral(" Albums found");
}

QString AlbumsShowedStatus(int shown, int result_count) {
  return QStringLiteral("Albums showed ") + QString::number(shown) +
         QStringLiteral(" of ") + QString::number(result_count);
}

QString AlbumsShowedStatus(int shown, int result_count, Shortfall shortfall,
                           const QString& service, const QString& words) {
  const QString summary = AlbumsShowedStatus(shown, result_count);
  // Plain ASCII: the command-line tool prints it in the locale's code page.
  switch (shortfall) {
    case Shortfall::kNone:
      return summary;
    case Shortfall::kBusy:
      return summary +
             QStringLiteral(" (incomplete: %1 stayed busy)").arg(service);
    case Shortfall::kUnreadable:
      // The service's own words replace the general reason: "Albums showed 12 of 40 (incomplete:
      // gnudb: WORDS)". No further arg follows, so a percent sign in them stays as it is.
      if (!words.isEmpty()) {
        return summary + QStringLiteral(" (incomplete: %1)")
                             .arg(ServiceSaysStatus(service, words));
      }
      return summary + QStringLiteral(
                           " (incomplete: an answer of %1 could not be "
                           "read)")
                           .arg(service);
    case Shortfall::kNoConnection:
      return summary + QStringLiteral(" (incomplete: %1 could not be reached)")
                           .arg(service);
  }
  // Reached only by a value outside the enumeration.
  return summary;
}

QString UnreadableAnswerStatus(const QString& service) {
  return QStringLiteral("%1 sent no answer that could be read").arg(service);
}

QString ServiceSaysStatus(const QString& service, const QString& words) {
  return service + QStringLiteral(": ") + words;
}

QString ContactNeededStatus(const QString& service) {
  return QStringLiteral(
             "%1 answers only with your e-mail address: enter it in Options")
      .arg(service);
}

QString ServiceUrlStatus(const QString& service) {
  return QStringLiteral(
             "The %1 address in the settings is no http or https URL")
      .arg(service);
}

QString BusyStatus(const QString& service) {
  return QStringLiteral("%1 is busy, try again later").arg(service);
}

QString BusyWaitStatus(const QString& service, qint64 seconds, int next_try,
                       int tries) {
  // The calls must follow the marker numbers, and `service` goes in first, so it must hold no
  // marker of its own. With "gnudb", 5, 2 and 4 this gives "gnudb is busy, trying again in 5 s (2
  // of 4)".
  return QStringLiteral("%1 is busy, trying again in %2 s (%3 of %4)")
      .arg(service)
      .arg(seconds)
      .arg(next_try)
      .arg(tries);
}

}  // namespace albumhound

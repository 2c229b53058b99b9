#include "search/musicbrainz_rate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace albumhound {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// How often a wait looks at the stop flag: short enough to feel at once.
constexpr milliseconds kStopLook{10};

}  // namespace

std::chrono::steady_clock::time_point SteadyPaceClock::Now() {
  return std::chrono::steady_clock::now();
}

bool SteadyPaceClock::Wait(Duration span, const StopFlag& stop) {
  const auto end = Now() + span;
  if (QCoreApplication::instance()) {
    QEventLoop loop;
    QTimer look;
    bool done = false;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
      if (stop.load() || Now() >= end) {
        done = true;
        loop.quit();
      }
    });
    look.start(kStopLook);
    while (!stop.load() && Now() < end) {
      const auto left = duration_cast<milliseconds>(end - Now());
      if (left < kStopLook) {
        // The last bit is slept: the timers are not finer than this.
        std::this_thread::sleep_for(end - Now());
        break;
      }
      loop.exec();
      // Only our timer ends the loop; anything else means the application
      // is quitting, and the wait is given up as if stopped.
      if (!done) return false;
    }
  } else {
    while (!stop.load() && Now() < end) {
      std::this_thread::sleep_for(
          std::min<std::chrono::nanoseconds>(end - Now(), kStopLook));
    }
  }
  return !stop.load();
}

RateKeeper::RateKeeper(int per_second, PaceClock& clock)
    : clock_(clock),
      interval_(PaceClock::Duration(std::chrono::seconds(1)) /
                std::max(per_second, 1)) {}

bool RateKeeper::WaitTurn(const StopFlag& stop) {
  if (stop.load()) return false;
  if (last_start_) {
    const auto due = *last_start_ + interval_;
    const auto now = clock_.Now();
    if (now < due &&
        !clock_.Wait(duration_cast<PaceClock::Duration>(due - now), stop)) {
      return false;
    }
  }
  last_start_ = clock_.Now();
  return true;
}

PaceClock::Duration RetryWait(const QByteArray& retry_after, int next_try,
                              const QDateTime& now) {
  const QByteArray value = retry_after.trimmed();
  std::optional<std::chrono::seconds> given;
  if (!value.isEmpty()) {
    bool digits = value.size() <= 9;
    for (char c : value) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      given = std::chrono::seconds(value.toLongLong());
    } else {
      // HTTP dates end in "GMT", which Qt's RFC 2822 reading does not take.
      QString date = QString::fromLatin1(value);
      if (date.endsWith(QLatin1String(" GMT"))) {
        date.chop(4);
        date += QLatin1String(" +0000");
      }
      const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
      if (when.isValid()) {
        given = std::chrono::seconds(std::max<qint64>(now.secsTo(when), 0));
      }
    }
  }
  if (given) return std::min(*given, kLongestRetryWait);
  const int doublings = std::clamp(next_try - 2, 0, 8);
  return kFirstRetryWait * (1 << doublings);
}

}  // namespace albumhound

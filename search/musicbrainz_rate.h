#ifndef ALBUMHOUND_SEARCH_MUSICBRAINZ_RATE_H_
#define ALBUMHOUND_SEARCH_MUSICBRAINZ_RATE_H_

#include <QByteArray>
#include <QDateTime>
#include <chrono>
#include <optional>

#include "search/stop_flag.h"

namespace albumhound {

// Time as the rate keeper sees it; tests give a fake one.
class PaceClock {
 public:
  using Duration = std::chrono::microseconds;
  virtual ~PaceClock() = default;
  virtual std::chrono::steady_clock::time_point Now() = 0;
  // Waits `span`, or less when `stop` gets set: then returns false at once.
  virtual bool Wait(Duration span, const StopFlag& stop) = 0;
};

// The real clock. A wait lets the window handle its messages (in a Qt event
// loop when a QCoreApplication exists) and looks at the stop flag every few
// milliseconds. A quitting application ends the wait too (false).
class SteadyPaceClock final : public PaceClock {
 public:
  std::chrono::steady_clock::time_point Now() override;
  bool Wait(Duration span, const StopFlag& stop) override;
};

// A busy answer is tried again at most this often: three tries in all.
inline constexpr int kServiceTries = 3;
// Without Retry-After the first wait, doubled for each later one.
inline constexpr std::chrono::seconds kFirstRetryWait{2};
// A longer Retry-After is cut to this: a server cannot park the program.
inline constexpr std::chrono::seconds kLongestRetryWait{60};

// Keeps the requests to a web service to `per_second` starts per second
// (at least 1; less counts as 1, so that a garbled setting cannot make the
// program hammer the public service).
class RateKeeper {
 public:
  RateKeeper(int per_second, PaceClock& clock);

  // Waits until the next request may start and counts it as started; false
  // when the stop flag ended the wait.
  bool WaitTurn(const StopFlag& stop);

  // The gap kept between two request starts.
  PaceClock::Duration Interval() const { return interval_; }
  PaceClock& Clock() { return clock_; }

 private:
  PaceClock& clock_;
  PaceClock::Duration interval_;
  std::optional<std::chrono::steady_clock::time_point> last_start_;
};

// How long to wait before try `next_try` (2 or 3) after a busy answer:
// Retry-After when it holds seconds or an HTTP date (`now` for the latter),
// cut to kLongestRetryWait; else kFirstRetryWait doubled per earlier retry.
PaceClock::Duration RetryWait(const QByteArray& retry_after, int next_try,
                              const QDateTime& now);

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_MUSICBRAINZ_RATE_H_

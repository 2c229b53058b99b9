/*
 * Checks the pacing of requests, the waits before a retry, and that a stop ends a wait early.
 * RateKeeper is driven by a fake clock, which makes the expected times exact and the tests
 * instant. SteadyPaceClock runs in real time, so its tests use only wide bounds. RetryWait gets
 * its current time as an argument and needs no clock.
 */
#include "search/musicbrainz_rate.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimer>
#include <chrono>
#include <vector>

#include "support/qt_printers.h"

namespace albumhound {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Time that moves only when waited on; a wait can be cut short by a stop
// that "arrives" after a given span.
class FakeClock : public PaceClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return now; }
  // False means stopped, as with the real clock. A span longer than stop_after advances time only
  // up to the stop and raises the flag; any other span passes in full, and the flag is then still
  // looked at.
  bool Wait(Duration span, const StopFlag& stop) override {
    waits.push_back(span);
    if (stop_after && span > *stop_after) {
      now += *stop_after;
      stop_to_set->store(true);
      return false;
    }
    now += span;
    return !stop.load();
  }

  std::chrono::steady_clock::time_point now{};
  std::vector<Duration> waits;
  std::optional<Duration> stop_after;
  // Must point to a flag whenever stop_after is set, as Wait stores through it without a check.
  StopFlag* stop_to_set = nullptr;
};

// The gap runs from start to start, not from the end of a request: after 300 ms of work 700 ms of
// the second remain. Time beyond the gap is not saved up as credit for later turns.
TEST(RateKeeperTest, KeepsTheGapBetweenStarts) {
  FakeClock clock;
  StopFlag stop{false};
  RateKeeper rate(1, clock);
  ASSERT_TRUE(rate.WaitTurn(stop));  // the first goes at once
  EXPECT_TRUE(clock.waits.empty());
  clock.now += milliseconds(300);  // the request took 0.3 s
  ASSERT_TRUE(rate.WaitTurn(stop));
  ASSERT_EQ(clock.waits.size(), 1u);
  EXPECT_EQ(clock.waits[0], milliseconds(700));
  clock.now += milliseconds(1500);  // a slow request: no wait after it
  ASSERT_TRUE(rate.WaitTurn(stop));
  EXPECT_EQ(clock.waits.size(), 1u);
}

TEST(RateKeeperTest, TenRequestsAtDefaultRateTakeNineSeconds) {
  FakeClock clock;
  StopFlag stop{false};
  RateKeeper rate(1, clock);
  const auto start = clock.now;
  // Ten starts have nine gaps between them, and the first start needs no wait.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(rate.WaitTurn(stop));
  EXPECT_EQ(clock.now - start, seconds(9));
}

TEST(RateKeeperTest, FasterRatesAndNonsense) {
  FakeClock clock;
  EXPECT_EQ(RateKeeper(4, clock).Interval(), milliseconds(250));
  EXPECT_EQ(RateKeeper(1000000, clock).Interval(),
            std::chrono::microseconds(1));
  // Less than one per second would be no rate at all: one per second.
  EXPECT_EQ(RateKeeper(0, clock).Interval(), seconds(1));
  EXPECT_EQ(RateKeeper(-5, clock).Interval(), seconds(1));
}

TEST(RateKeeperTest, StopEndsTheWaitAtOnce) {
  FakeClock clock;
  StopFlag stop{false};
  clock.stop_after = milliseconds(100);
  clock.stop_to_set = &stop;
  RateKeeper rate(1, clock);
  ASSERT_TRUE(rate.WaitTurn(stop));
  const auto before = clock.now;
  EXPECT_FALSE(rate.WaitTurn(stop));
  EXPECT_EQ(clock.now - before, milliseconds(100));
  // Once stopped, no turn is given, and no time passes for it.
  EXPECT_FALSE(rate.WaitTurn(stop));
  // The fake would move another 100 ms if it were asked for the 900 ms still due, so unchanged
  // time shows that the flag is looked at before waiting.
  EXPECT_EQ(clock.now - before, milliseconds(100));
}

TEST(SteadyPaceClockTest, StopSetBeforeEndsTheWaitAtOnce) {
  SteadyPaceClock clock;
  StopFlag stop{true};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(clock.Wait(seconds(30), stop));
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
  stop.store(false);
  EXPECT_TRUE(clock.Wait(milliseconds(20), stop));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(20));
}

TEST(SteadyPaceClockTest, StopGivenWhileWaitingEndsItAtOnce) {
  // As the Stop button does it: an event handled during the wait.
  SteadyPaceClock clock;
  StopFlag stop{false};
  int events = 0;
  QTimer ticks;
  // A QTimer fires only while events are processed, so the stop can come only if Wait handles them
  // itself. The fifth tick is due after about 50 ms, far below the 30 s asked for.
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (++events == 5) stop.store(true);
  });
  ticks.start(10);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(clock.Wait(seconds(30), stop));
  EXPECT_GE(events, 5);  // the window kept handling its events
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
}

struct RetryCase {
  const char* name;
  QByteArray retry_after;
  int next_try;
  PaceClock::Duration wait;
};

class RetryWaitTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryWaitTest, RetryAfterElseDoubling) {
  // A fixed UTC time lets the date rows have exact results: 17:00:07 GMT is 7 s ahead, and
  // 16:00:00 is past and gives no wait.
  const QDateTime now(QDate(2026, 12, 23), QTime(17, 0, 0), Qt::UTC);
  EXPECT_EQ(RetryWait(GetParam().retry_after, GetParam().next_try, now),
            GetParam().wait);
}

// Without a usable header the wait doubles with each try: 2 s before the second, 4 s before the
// third. A usable one replaces that, up to 60 s. The twenty-digit number does not fit in 64 bits
// and gets the wait of a missing header, 2 s, not the cap; "-4" and "soon" do likewise.
INSTANTIATE_TEST_SUITE_P(
    Table, RetryWaitTest,
    ::testing::Values(
        RetryCase{"NoHeaderSecondTry", "", 2, seconds(2)},
        RetryCase{"NoHeaderThirdTry", "", 3, seconds(4)},
        RetryCase{"Seconds", "5", 2, seconds(5)},
        RetryCase{"SecondsWithBlanks", " 3 ", 3, seconds(3)},
        RetryCase{"Zero", "0", 2, seconds(0)},
        RetryCase{"TooLongIsCut", "86400", 2, seconds(60)},
        RetryCase{"HugeIsCut", "99999999999999999999", 2, seconds(2)},
        RetryCase{"HttpDate", "Wed, 23 Dec 2026 17:00:07 GMT", 2, seconds(7)},
        RetryCase{"PastDate", "Wed, 23 Dec 2026 16:00:00 GMT", 2, seconds(0)},
        RetryCase{"Garbage", "soon", 3, seconds(4)},
        RetryCase{"Negative", "-4", 2, seconds(2)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace albumhound

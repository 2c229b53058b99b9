#ifndef ALBUMHOUND_BENCH_BENCH_TIMING_H_
#define ALBUMHOUND_BENCH_BENCH_TIMING_H_

#include <algorithm>
#include <chrono>
#include <vector>

namespace albumhound::bench {

// The wall-clock seconds `work` takes.
template <typename F>
double SecondsOf(F work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

// The median of `values` (the upper one of an even count); not empty.
inline double Median(std::vector<double> values) {
  const auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_BENCH_TIMING_H_

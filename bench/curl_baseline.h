#ifndef ALBUMHOUND_BENCH_CURL_BASELINE_H_
#define ALBUMHOUND_BENCH_CURL_BASELINE_H_

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <functional>
#include <vector>

namespace albumhound::bench {

// How the libcurl baseline holds its connection.
enum class CurlHandles {
  kOnePerRequest,  // a new easy handle, so a new connection, per URL
  kShared,         // one easy handle for all, its connection kept
};

// Times `search` once per iteration of `state`, then as many runs of the
// same URLs fetched by the curl tool (one run for all) and by libcurl in
// this process (no thread, parsing or tree), and reports program_ms,
// curl_tool_ms, libcurl_ms, ratio_to_curl, ratio_to_libcurl and requests.
// `search` returns false when it did not read what it should, which
// `failure` then names. Each libcurl answer must be longer than `min_body`.
void CompareWithCurl(benchmark::State& state,
                     const std::function<bool()>& search,
                     const std::vector<QByteArray>& urls, CurlHandles handles,
                     qsizetype min_body, const char* failure);

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_CURL_BASELINE_H_

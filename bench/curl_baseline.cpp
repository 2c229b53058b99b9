/*
 * Times the program's search inside the benchmark loop, then fetches the same URLs through libcurl
 * and through a curl process as often as the loop ran. The baselines run after the loop has ended,
 * so the benchmark's own reported time leaves them out. The three summed times become milliseconds
 * per iteration and two ratios; a failure in any run ends the benchmark before a counter is set.
 */
#include "curl_baseline.h"

#include <curl/curl.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <chrono>

namespace albumhound::bench {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl may call this several times for one answer, so the pieces are appended. Returning any
// other number than the bytes offered would abort the transfer.
size_t Keep(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
  return size * count;
}

bool Fetch(CURL* easy, const QByteArray& url, qsizetype min_body) {
  QByteArray body;
  curl_easy_setopt(easy, CURLOPT_URL, url.constData());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Keep);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  // An HTTP error status still gives CURLE_OK with these options, so the length check is what
  // rejects a short error page.
  return curl_easy_perform(easy) == CURLE_OK && body.size() > min_body;
}

bool LibcurlOnce(const std::vector<QByteArray>& urls, CurlHandles handles,
                 qsizetype min_body) {
  CURL* shared = nullptr;
  bool ok = true;
  for (const QByteArray& url : urls) {
    // With kOnePerRequest `shared` stays null and each URL gets a new handle; with kShared the
    // first handle is reused, which lets libcurl keep its connection open.
    CURL* easy = shared;
    if (easy == nullptr) easy = curl_easy_init();
    if (easy == nullptr) return false;
    ok = Fetch(easy, url, min_body);
    if (handles == CurlHandles::kShared) {
      shared = easy;
    } else {
      curl_easy_cleanup(easy);
    }
    if (!ok) break;
  }
  if (shared != nullptr) curl_easy_cleanup(shared);
  return ok;
}

bool CurlToolOnce(const std::vector<QByteArray>& urls) {
  QStringList args{QStringLiteral("-s"), QStringLiteral("-f")};
  for (const QByteArray& url : urls) {
    // Each URL needs its own -o, or its body would go to standard output.
    args << QString::fromLatin1(url) << QStringLiteral("-o")
         << QStringLiteral("/dev/null");
  }
  QProcess curl;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("http_proxy"));
  env.remove(QStringLiteral("HTTP_PROXY"));
  curl.setProcessEnvironment(env);
  curl.start(QStringLiteral("curl"), args);
  // The 30 seconds cover the whole run of URLs, not one request.
  return curl.waitForFinished(30000) &&
         curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

}  // namespace

void CompareWithCurl(benchmark::State& state,
                     const std::function<bool()>& search,
                     const std::vector<QByteArray>& urls, CurlHandles handles,
                     qsizetype min_body, const char* failure) {
  Clock::duration program{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!search()) {
      state.SkipWithError(failure);
      return;
    }
    program += Clock::now() - start;
  }
  Clock::duration libcurl{};
  Clock::duration tool{};
  for (int64_t i = 0; i < state.iterations(); ++i) {
    auto start = Clock::now();
    if (!LibcurlOnce(urls, handles, min_body)) {
      state.SkipWithError("a libcurl request failed");
      return;
    }
    libcurl += Clock::now() - start;
    start = Clock::now();
    if (!CurlToolOnce(urls)) {
      state.SkipWithError("the curl tool failed");
      return;
    }
    tool += Clock::now() - start;
  }
  // At least 1, so that the division is defined. With 20 iterations, a total of 500 ms is reported
  // as 25 ms.
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  auto ms = [n](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / n;
  };
  state.counters["requests"] = double(urls.size());
  state.counters["program_ms"] = ms(program);
  state.counters["curl_tool_ms"] = ms(tool);
  state.counters["libcurl_ms"] = ms(libcurl);
  state.counters["ratio_to_curl"] = ms(program) / ms(tool);
  state.counters["ratio_to_libcurl"] = ms(program) / ms(libcurl);
}

}  // namespace albumhound::bench

/*
 * Checks that RunSelectedSearch sends its request to the one source the settings name, and that no
 * second search gets in while one is waiting. Two recording fetchers, one for pages and one for
 * JSON, note each URL and hand back an empty reply, so a search ends in kNoConnection after a
 * single request. Their during_fetch hook runs while that request is still open, which lets a test
 * start another search from inside the first without a second thread.
 */
#include "search/selected_search.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <functional>

#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

class RecordingPages : public PageFetcher {
 public:
  QByteArray FetchPage(const QByteArray& url) override {
    urls.append(url);
    if (during_fetch) during_fetch();
    return {};
  }
  QList<QByteArray> urls;
  // Runs while a request waits, as a command given then.
  std::function<void()> during_fetch;
};

class RecordingService : public JsonFetcher {
 public:
  HttpReply FetchJson(const QByteArray& url) override {
    urls.append(url);
    if (during_fetch) during_fetch();
    return {};
  }
  QList<QByteArray> urls;
  std::function<void()> during_fetch;
};

class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

struct SourceCase {
  const char* name;
  int source;
  bool musicbrainz;
};

class SelectedSearchTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SelectedSearchTest, AsksTheSourceTheSettingNames) {
  testing::FakeSearchWindow window;
  window.search_text = u"pink floyd"_s;
  RecordingPages pages;
  RecordingService service;
  NoDialog dialog;
  Settings settings;
  // The cast takes the number unchecked, so the Unknown row can pass 7; that row expects one page
  // request, the same as for 0.
  settings.Source = static_cast<SearchSource>(GetParam().source);
  settings.MusicBrainzUrl = "http://127.0.0.1:9";
  StopFlag stop{false};
  EXPECT_EQ(RunSelectedSearch(window, pages, service, dialog, settings, stop),
            SearchEnd::kNoConnection);
  EXPECT_EQ(pages.urls.size(), GetParam().musicbrainz ? 0 : 1);
  // Fatal on a mismatch, because reading urls[0] below needs an entry.
  ASSERT_EQ(service.urls.size(), GetParam().musicbrainz ? 1 : 0);
  if (GetParam().musicbrainz) {
    EXPECT_TRUE(service.urls[0].startsWith("http://127.0.0.1:9/ws/2/artist?"));
  }
  EXPECT_EQ(window.status, u"Check Internet Connection"_s);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectedSearchTest,
                         ::testing::Values(SourceCase{"Freedb", 0, false},
                                           SourceCase{"MusicBrainz", 1, true},
                                           SourceCase{"Unknown", 7, false}),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// Both sources share the tree and the fetch exchange: a search of either
// started while one of the other runs does nothing.
TEST(SelectedSearchNestingTest, NoSearchStartsWhileOneOfTheOtherSourceRuns) {
  for (const int outer : {0, 1}) {
    testing::FakeSearchWindow window;
    window.search_text = u"pink floyd"_s;
    RecordingPages pages;
    RecordingService service;
    NoDialog dialog;
    Settings settings;
    settings.Source = static_cast<SearchSource>(outer);
    settings.MusicBrainzUrl = "http://127.0.0.1:9";
    Settings other = settings;
    other.Source = static_cast<SearchSource>(1 - outer);
    StopFlag stop{false};
    int nested = 0;
    // Starts as a value the check below rejects, so a hook that was never called also fails the
    // test.
    SearchEnd nested_end = SearchEnd::kAlbumsRead;
    auto start_other = [&] {
      // Only the first call starts a search. If the nested one did get through, its own fetch
      // would call the hook again and recurse without end.
      if (nested++ == 0) {
        nested_end =
            RunSelectedSearch(window, pages, service, dialog, other, stop);
      }
    };
    pages.during_fetch = start_other;
    service.during_fetch = start_other;
    EXPECT_EQ(RunSelectedSearch(window, pages, service, dialog, settings, stop),
              SearchEnd::kNoConnection)
        << outer;
    EXPECT_EQ(nested_end, SearchEnd::kAlreadyRunning) << outer;
    // The single URL is the outer search's; the refused one must stop before it fetches.
    EXPECT_EQ(pages.urls.size() + service.urls.size(), 1) << outer;
  }
}

}  // namespace
}  // namespace albumhound

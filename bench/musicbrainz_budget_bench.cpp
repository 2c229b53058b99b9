// How many requests a MusicBrainz search makes against tools/test_server.py,
// and how many albums it shows: the request budget of a search as a user
// starts it (album limit 20, the default settings otherwise).
//
// Counters: requests, albums, distinct_albums (albums with a name of their
// own under their artist: editions shown as copies count once), and budget
// (the most requests allowed): artist mode may take the albums shown + 3;
// "The Dark Side of the Moon" in title mode, 25 editions of one album, 3
// requests and one album. within_budget is 1 when the search kept to it.

#include <benchmark/benchmark.h>

#include <QSet>
#include <QString>

#include "bench_server.h"
#include "search/curl_page_fetcher.h"
#include "search/headless_search_window.h"
#include "search/musicbrainz_search.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::TestServerProcess;
using albumhound::testing::TestServerScript;
using bench::EnsureApplication;

// Albums whose artist and title no earlier album had.
int DistinctAlbums(const CatalogueTree& tree) {
  QSet<QString> seen;
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist != nullptr;
       artist = tree.NextSibling(artist)) {
    for (CatalogueNode* album = tree.FirstChild(artist); album != nullptr;
         album = tree.NextSibling(album)) {
      seen.insert(tree.GetCell(artist, 0) + u'\n' + tree.GetCell(album, 0));
    }
  }
  return int(seen.size());
}

class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

void Budget(benchmark::State& state, const QString& words, SearchMode mode,
            bool per_album) {
  EnsureApplication();
  TestServerProcess server(TestServerScript(), {});
  if (!server.ok()) {
    state.SkipWithError(server.error().toStdString().c_str());
    return;
  }
  Settings settings;
  settings.Source = SearchSource::kMusicBrainz;
  settings.MusicBrainzRate = 1'000'000;
  settings.MusicBrainzUrl =
      "http://127.0.0.1:" + QByteArray::number(server.port());
  int albums = 0;
  int distinct = 0;
  qsizetype requests = 0;
  for (auto _ : state) {
    const qsizetype before = server.Requests().size();
    StopFlag stop{false};
    CurlPageFetcher fetcher(settings, stop);
    HeadlessSearchWindow window(words, mode);
    NoDialog dialog;
    RunMusicBrainzSearch(window, fetcher, dialog, settings, stop);
    albums = window.Tree().CountAlbums();
    distinct = DistinctAlbums(window.Tree());
    requests = server.Requests().size() - before;
  }
  const int budget = per_album ? albums + 3 : 3;
  state.counters["requests"] = double(requests);
  state.counters["albums"] = albums;
  state.counters["distinct_albums"] = distinct;
  state.counters["budget"] = budget;
  state.counters["within_budget"] = requests <= budget ? 1 : 0;
}

void BM_BudgetArtistPinkFloyd(benchmark::State& state) {
  Budget(state, QStringLiteral("pink floyd"), SearchMode::kArtist, true);
}
void BM_BudgetArtistLunarTribute(benchmark::State& state) {
  Budget(state, QStringLiteral("lunar tribute"), SearchMode::kArtist, true);
}
void BM_BudgetArtistThreeHundred(benchmark::State& state) {
  Budget(state, QStringLiteral("three hundred"), SearchMode::kArtist, true);
}
void BM_BudgetTitleDarkSide(benchmark::State& state) {
  Budget(state, QStringLiteral("the dark side of the moon"), SearchMode::kTitle,
         false);
}
BENCHMARK(BM_BudgetArtistPinkFloyd)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BudgetArtistLunarTribute)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BudgetArtistThreeHundred)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BudgetTitleDarkSide)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace albumhound

// The duplicate filter at the end of a search: one artist with 250 to 2000
// albums of 10 tracks, every pair of albums of the same length, so that the
// filter compares all of them; they differ only in the last track, so that
// each comparison reads every track time. Nothing is removed, and every run
// filters the same tree.

#include <benchmark/benchmark.h>

#include <QString>

#include "catalogue/catalogue_tree.h"
#include "common/string_history_list.h"
#include "search/result_filter.h"
#include "search/search_window.h"

namespace albumhound::bench {
namespace {

constexpr int kTracks = 10;

class FilterWindow : public SearchWindow {
 public:
  CatalogueTree& Tree() override { return tree; }
  QString SearchText() const override { return QString(); }
  HistoryList& SearchHistory() override { return history; }
  SearchMode Mode() const override { return SearchMode::kArtist; }
  void SetStatusText(const QString&) override {}

  CatalogueTree tree;
  StringHistoryList history;
};

void BM_DuplicateFilter(benchmark::State& state) {
  const int albums = static_cast<int>(state.range(0));
  FilterWindow window;
  CatalogueNode* artist =
      window.tree.AddNode(nullptr, {QStringLiteral("Artist"), {}, {}, {}},
                          QByteArrayLiteral("Artist"));
  for (int a = 0; a < albums; ++a) {
    const QString title = QStringLiteral("Album %1").arg(a);
    CatalogueNode* album =
        window.tree.AddNode(artist, {title, {}, {}, {}}, title.toLatin1());
    for (int t = 0; t < kTracks; ++t) {
      // 20 s apart in the last track: never within the tolerance.
      const int seconds = t + 1 < kTracks ? 200 + t : 1000 + 20 * a;
      const QString time = QStringLiteral("%1:%2")
                               .arg(seconds / 60)
                               .arg(seconds % 60, 2, 10, QChar(u'0'));
      window.tree.AddNode(album, {QStringLiteral("Track"), {}, time, {}},
                          QByteArrayLiteral("Track"));
    }
  }
  for (auto _ : state) RemoveDuplicateAlbums(window);
  if (window.tree.ChildCount(artist) != albums) {
    state.SkipWithError("albums removed");
  }
  state.counters["albums"] = albums;
}
BENCHMARK(BM_DuplicateFilter)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace albumhound::bench

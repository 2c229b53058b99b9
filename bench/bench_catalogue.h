/*
 * Builds a synthetic three-level catalogue of a chosen size for benchmarks. The names and years
 * come from a generator with a fixed seed, so runs of the same build work on the same data.
 */
#ifndef ALBUMHOUND_BENCH_BENCH_CATALOGUE_H_
#define ALBUMHOUND_BENCH_BENCH_CATALOGUE_H_

#include <QString>
#include <random>

#include "catalogue/catalogue_tree.h"

namespace albumhound::bench {

inline constexpr int kBenchAlbums = 9;
inline constexpr int kBenchTracks = 10;
// The artist itself plus 9 albums, each counted with its 10 tracks: 1 + 9 * 11 = 100 nodes.
inline constexpr int kNodesPerArtist = 1 + kBenchAlbums * (1 + kBenchTracks);

// Appends `artists` artists with 9 albums of 10 tracks each, in an order
// that a sort by name or by number changes.
inline void FillCatalogue(CatalogueTree& tree, int artists) {
  std::mt19937 random(87);
  std::uniform_int_distribution<int> year(1960, 2020);
  for (int a = 0; a < artists; ++a) {
    // Padded to six digits, so 42 becomes "Artist 000042" and the names sort alike as text and as
    // numbers.
    const QString name =
        QStringLiteral("Artist %1").arg(random() % 1000000, 6, 10, QChar(u'0'));
    CatalogueNode* artist =
        tree.AddNode(nullptr, {name, {}, {}, {}}, name.toLatin1());
    for (int b = 0; b < kBenchAlbums; ++b) {
      const QString title = QStringLiteral("Album %1").arg(random() % 100000);
      CatalogueNode* album =
          tree.AddNode(artist,
                       {title, QString::number(year(random)),
                        QStringLiteral("45:10"), QStringLiteral("Rock")},
                       title.toLatin1());
      for (int t = 0; t < kBenchTracks; ++t) {
        const QString song = QStringLiteral("Track %1").arg(random() % 100000);
        // Track numbers run down from 10 to 1, so a sort by number has to reverse each album's
        // tracks.
        tree.AddNode(album,
                     {song,
                      QString::number(kBenchTracks - t),
                      QStringLiteral("4:31"),
                      {}},
                     song.toLatin1());
      }
    }
  }
}

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_BENCH_CATALOGUE_H_

/*
 * Thins out the catalogue tree in two ways. The word test takes one node at a time, deletes it
 * when a search word is missing from its name, and then clears away childless artists. The
 * duplicate pass goes artist by artist: it converts track times to seconds once, compares albums
 * in pairs, marks later matches by name and deletes the marked ones in a second walk. Both work on
 * the window's tree, and pointers to deleted nodes must not be used again.
 */
#include "search/result_filter.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/html_text.h"

namespace albumhound {
namespace {

const QString& DuplicateMark() {
  static const QString mark = QStringLiteral("XXX");
  return mark;
}

}  // namespace

QStringList SplitSearchWords(QString text) {
  static const QString two_blanks = QStringLiteral("  ");
  // The search resumes at the same index, so a run of three blanks shrinks step by step: "a   b",
  // "a  b", "a b".
  for (qsizetype at = text.indexOf(two_blanks); at >= 0;
       at = text.indexOf(two_blanks, at)) {
    text.remove(at, 1);
  }
  QStringList words;
  while (!text.isEmpty()) {
    const qsizetype blank = text.indexOf(u' ');
    const QString word = blank < 0 ? text : text.first(blank);
    // Only a leading blank gives an empty word here, the runs being gone; the result is then an
    // empty list, which ApplyWordTest takes as no test at all.
    if (word.isEmpty()) break;
    words.append(FoldCase(word));
    if (blank < 0) break;
    text.remove(0, blank + 1);
  }
  return words;
}

void ApplyWordTest(SearchWindow& window, SearchRun& run, CatalogueNode* node) {
  CatalogueTree& tree = window.Tree();
  const QStringList words = SplitSearchWords(window.SearchText());
  if (!words.isEmpty()) {
    const QString name = FoldCase(tree.GetCell(node, kName));
    for (const QString& word : words) {
      if (!name.contains(word)) {
        // `node` is gone after this, so the loop must stop even if more words are left.
        tree.DeleteNode(node);
        run.KeepParsing = false;
        break;
      }
    }
  }
  RemoveEmptyArtists(tree);
}

void RemoveEmptyArtists(CatalogueTree& tree) {
  CatalogueNode* node = tree.FirstTopLevel();
  while (node != nullptr) {
    CatalogueNode* next = tree.NextSibling(node);
    if (tree.ChildCount(node) == 0) tree.DeleteNode(node);
    node = next;
  }
}

int TimeToSeconds(QByteArray text) {
  static const QByteArray colon = QByteArrayLiteral(":");
  QByteArray hours = QByteArrayLiteral("0");
  QByteArray minutes = SplitFirst(text, colon);
  // A second colon means the part just cut off was hours: "1:02:03" gives 3600 + 120 + 3 = 3723,
  // while "3:45" keeps hours at 0 and gives 225.
  if (text.contains(':')) {
    hours = minutes;
    minutes = SplitFirst(text, colon);
  }
  const long long seconds =
      3600LL * TextToInt(hours) + 60LL * TextToInt(minutes) + TextToInt(text);
  // Absurd times stay comparable instead of overflowing.
  return static_cast<int>(qBound(static_cast<long long>(INT_MIN), seconds,
                                 static_cast<long long>(INT_MAX)));
}

bool SameTrackTimes(const CatalogueTree& tree, const CatalogueNode* a,
                    const CatalogueNode* b) {
  const CatalogueNode* x = tree.FirstChild(a);
  const CatalogueNode* y = tree.FirstChild(b);
  // The tracks of `a` set the length: further tracks of `b` are not compared, and an `a` without
  // tracks matches.
  while (x != nullptr) {
    const long long first = TimeToSeconds(ToAnsi(tree.GetCell(x, kTime)));
    const long long second = TimeToSeconds(ToAnsi(tree.GetCell(y, kTime)));
    if (std::llabs(first - second) > kTrackTimeTolerance) return false;
    x = tree.NextSibling(x);
    y = y == nullptr ? nullptr : tree.NextSibling(y);
  }
  return true;
}

namespace {

// An album's track times in seconds, each converted once for all the
// comparisons it takes part in.
struct AlbumTimes {
  CatalogueNode* album;
  std::vector<int> seconds;
};

// SameTrackTimes over converted times of albums of the same track count.
bool SameTimes(const std::vector<int>& a, const std::vector<int>& b) {
  // `b` is indexed by the size of `a`, so the caller compares the sizes first.
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::llabs(static_cast<long long>(a[i]) - b[i]) > kTrackTimeTolerance) {
      return false;
    }
  }
  return true;
}

}  // namespace

void RemoveDuplicateAlbums(SearchWindow& window) {
  CatalogueTree& tree = window.Tree();
  window.ShowWaitCursor();
  std::vector<AlbumTimes> albums;
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist != nullptr;
       artist = tree.NextSibling(artist)) {
    albums.clear();
    for (CatalogueNode* a = tree.FirstChild(artist); a != nullptr;
         a = tree.NextSibling(a)) {
      AlbumTimes times{a, {}};
      times.seconds.reserve(tree.ChildCount(a));
      for (const CatalogueNode* track = tree.FirstChild(a); track != nullptr;
           track = tree.NextSibling(track)) {
        times.seconds.push_back(
            TimeToSeconds(ToAnsi(tree.GetCell(track, kTime))));
      }
      albums.push_back(std::move(times));
    }
    // Marking changes names only, never times: the pairs compare as before.
    for (size_t a = 0; a < albums.size(); ++a) {
      // Marked albums still take part, so matches chain: single tracks of 100, 106 and 112 seconds
      // leave only the first album, though 100 and 112 differ by 12.
      for (size_t b = a + 1; b < albums.size(); ++b) {
        if (albums[b].seconds.size() == albums[a].seconds.size() &&
            SameTimes(albums[a].seconds, albums[b].seconds)) {
          CatalogueNode* later = albums[b].album;
          tree.SetCell(later, kName,
                       DuplicateMark() + tree.GetCell(later, kName));
        }
      }
    }
    // Deleting waits until all pairs are done, since `albums` holds pointers to the nodes.
    CatalogueNode* album = tree.FirstChild(artist);
    while (album != nullptr) {
      CatalogueNode* next = tree.NextSibling(album);
      if (tree.GetCell(album, kName).startsWith(DuplicateMark())) {
        tree.DeleteNode(album);
      }
      album = next;
    }
  }
  window.ShowArrowCursor();
}

}  // namespace albumhound

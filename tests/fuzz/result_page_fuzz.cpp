// The result page reader on arbitrary bytes: the list marker, the result
// count and page count readers, then album after album into a tree, with
// the word test, and the duplicate removal at the end.
//
// Byte 0: bit 0 the system code page (windows-1251, else UTF-8), bit 1 the
// search mode (title, else artist). Then the search words up to a zero byte,
// then the page.
//
// Checked: every album read consumes page text while a table tag is left; a
// whole album has as many tracks as its count says; the tree
// keeps its three levels and, after the word test, no artist without albums;
// once the duplicates are removed no two albums of an artist have the same
// track times, and a second removal changes nothing.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "common/text.h"
#include "parse/album_entry.h"
#include "parse/result_list.h"
#include "search/album_nodes.h"
#include "search/headless_search_window.h"
#include "search/result_filter.h"
#include "search/search_mode.h"
#include "search/search_run.h"
#include "tests/fuzz/fuzz_support.h"

namespace albumhound::fuzz {
namespace {

// More than a page ever holds, fewer than would make a slow input.
constexpr int kMaxAlbumReads = 200;

// Whether `rest` still holds a tag that the album reader cuts at.
bool TagLeft(const QByteArray& rest) {
  const QByteArray upper = rest.toUpper();
  return upper.contains("<TABLE") || upper.contains('>') ||
         upper.contains("</TABLE>");
}

void CheckShape(const CatalogueTree& tree) {
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist != nullptr;
       artist = tree.NextSibling(artist)) {
    Check(tree.ChildCount(artist) > 0, "artist without albums");
    for (CatalogueNode* album = tree.FirstChild(artist); album != nullptr;
         album = tree.NextSibling(album)) {
      Check(tree.LevelOf(album) == NodeLevel::kAlbum, "album level");
      for (CatalogueNode* track = tree.FirstChild(album); track != nullptr;
           track = tree.NextSibling(track)) {
        Check(tree.LevelOf(track) == NodeLevel::kTrack, "track level");
        Check(tree.ChildCount(track) == 0, "node below a track");
      }
    }
  }
}

void CheckNoDuplicates(const CatalogueTree& tree) {
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist != nullptr;
       artist = tree.NextSibling(artist)) {
    for (CatalogueNode* a = tree.FirstChild(artist); a != nullptr;
         a = tree.NextSibling(a)) {
      for (CatalogueNode* b = tree.NextSibling(a); b != nullptr;
           b = tree.NextSibling(b)) {
        Check(tree.ChildCount(a) != tree.ChildCount(b) ||
                  !SameTrackTimes(tree, a, b),
              "duplicate album kept");
      }
    }
  }
}

}  // namespace
}  // namespace albumhound::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace albumhound;
  using namespace albumhound::fuzz;
  if (size == 0) return 0;
  SetCodePageForTesting((data[0] & 1) ? QByteArray("windows-1251")
                                      : QByteArray("UTF-8"));
  Pieces pieces(data + 1, size - 1);
  const QByteArray words = pieces.Next();
  QByteArray page(reinterpret_cast<const char*>(data) + 1 + words.size(),
                  static_cast<qsizetype>(size - 1 - words.size()));
  if (!page.isEmpty()) page.remove(0, 1);  // the zero byte after the words

  HeadlessSearchWindow window(
      ToWide(words), (data[0] & 2) ? SearchMode::kTitle : SearchMode::kArtist);
  TimeToSeconds(words);
  SplitSearchWords(window.SearchText());

  SearchRun run;
  SkipToList(page);
  run.ResultCount = ReadResultCount(page);
  run.PageCount = ReadPageCount(page);

  // The reader alone, block after block.
  {
    AlbumReader reader(page);
    AlbumEntry album;
    for (int i = 0; i < kMaxAlbumReads && reader.taken() < page.size(); ++i) {
      const qsizetype before = reader.taken();
      const AlbumRead read = reader.ReadNext(&album);
      Check(reader.taken() <= page.size(), "read past the page");
      if (reader.taken() == before) {
        // No table tag is left: nothing more can be read.
        Check(read == AlbumRead::kNoHeading, "an album read from nothing");
        Check(!TagLeft(page.sliced(before)), "a table tag left unread");
        break;
      }
      if (read != AlbumRead::kAlbum) continue;
      const int count = TextToInt(album.Details.TrackCount);
      Check(album.Tracks.size() == size_t(count > 0 ? count : 0),
            "track count");
      Check(album.Tracks.size() <= size_t(kMaxTrackCount), "too many tracks");
    }
  }

  // As a search reads it into the tree.
  run.KeepParsing = true;
  CatalogueTree& tree = window.Tree();
  AlbumReader reader(page);
  for (int i = 0;
       i < kMaxAlbumReads && run.KeepParsing && reader.taken() < page.size();
       ++i) {
    const qsizetype before = reader.taken();
    const int nodes = tree.NodeCount();
    ParseNextAlbum(window, run, reader);
    CheckShape(tree);
    if (reader.taken() == before) {
      Check(tree.NodeCount() == nodes, "an album added from nothing");
      break;
    }
  }

  RemoveDuplicateAlbums(window);
  CheckShape(tree);
  CheckNoDuplicates(tree);
  const int nodes = tree.NodeCount();
  RemoveDuplicateAlbums(window);
  Check(tree.NodeCount() == nodes, "second duplicate removal changed the tree");
  return 0;
}

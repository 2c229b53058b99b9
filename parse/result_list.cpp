#include "parse/result_list.h"

#include <memory>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/html_readers.h"
#include "parse/html_text.h"
#include "parse/result_filter.h"

// A result page, as far as it is read here (letter case and attributes vary):
//
//   One list ... 57 result(s) found displayed on 6 page(s). ...
//   <table><tr><td><a href="...">Artist / Title</a></td></tr></table>
//   <table ...><tr><td>Tracks: 9 Total time: 41:07 Year: 1999
//       Disc-ID: rock / 7a0a4c09</td><td>...</td></tr>
//     <tr><td><table>...links...</table></td></tr>
//     <tr><td>1.</td><td>Track title</td><td>4:05</td></tr> ...
//   </table>

namespace albumhound {
namespace {

void AttachInfo(CatalogueTree& tree, CatalogueNode* node,
                const QByteArray& text) {
  auto info = std::make_unique<TNodeInfo>();
  info->Text = text;
  info->Item = node;
  tree.SetNodeInfo(node, std::move(info));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool SkipToList(QByteArray& page) {
  static const QByteArray marker = QByteArrayLiteral("One list");
  const qsizetype at = page.indexOf(marker);
  if (at < 0) return false;
  page.remove(0, qMin(page.size(), at + marker.size() + 1));
  return true;
}

int ReadResultCount(QByteArray& page) {
  static const QByteArray marker =
      QByteArrayLiteral(" result(s) found displayed on");
  const qsizetype at = page.indexOf(marker);
  if (at < 0) return 0;
  // Walk back from the marker's leading blank over blanks and digits.
  qsizetype stop = at;
  while (stop >= 0 && (page[stop] == ' ' || IsDigit(page[stop]))) --stop;
  int count = 0;
  if (stop >= 0) {
    count = TextToInt(TrimView(QByteArrayView(page).sliced(stop + 1)));
  }
  page.remove(0, at + marker.size());
  return count;
}

int ReadPageCount(QByteArray& page) {
  static const QByteArray marker = QByteArrayLiteral("page(s).");
  const qsizetype at = page.indexOf(marker);
  if (at < 0) return 0;
  const int pages = TextToInt(TrimView(QByteArrayView(page).first(at)));
  page.remove(0, at + marker.size());
  return pages;
}

QString FoundStatus(const QByteArray& title) {
  return QStringLiteral("found \"") + ToWide(title) + QStringLiteral("...\"");
}

void ParseNextAlbum(SearchWindow& window, SearchRun& run, QByteArray& page) {
  AlbumEntry album;
  QByteArrayView view = page;
  const AlbumBlock block =
      HtmlReaders<FastCut>::ReadAlbumBlock(view, &album, kMaxTrackCount);
  page.remove(0, page.size() - view.size());
  if (block == AlbumBlock::kNone) return;
  window.SetStatusText(FoundStatus(album.Title));
  if (block == AlbumBlock::kComplete) AddAlbum(window, run, album);
}

void AddAlbum(SearchWindow& window, SearchRun& run, const AlbumEntry& album) {
  CatalogueTree& tree = window.Tree();
  CatalogueNode* artist = FindArtistNode(tree, album.Artist);
  if (artist == nullptr) {
    artist = tree.InsertNode(nullptr);
    AttachInfo(tree, artist, album.Artist);
  }
  // An existing artist shows the spelling of its newest album; its record
  // keeps the first one.
  tree.SetCell(artist, kName, ToWide(album.Artist));

  CatalogueNode* node = tree.InsertNode(artist);
  AttachInfo(tree, node, album.Title);
  tree.SetCell(node, kName, ToWide(album.Title));
  tree.SetCell(node, kYearNumber,
               TextToInt(album.Year) >= 1 ? ToWide(album.Year) : QString());
  tree.SetCell(node, kTime, ToWide(album.TotalTime));
  tree.SetCell(node, kGenre, ToWide(album.Genre));

  for (const TrackEntry& track : album.Tracks) {
    CatalogueNode* item = tree.InsertNode(node);
    tree.SetCell(item, kYearNumber, ToWide(track.Number));
    AttachInfo(tree, item, track.Title);
    tree.SetCell(item, kName, ToWide(track.Title));
    tree.SetCell(item, kTime, ToWide(track.Time));
  }

  ApplyWordTest(window, run, window.IsArtistChecked() ? artist : node);
}

CatalogueNode* FindArtistNode(const CatalogueTree& tree,
                              const QByteArray& artist) {
  const QByteArray wanted = UpperAscii(artist);
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextSibling(node)) {
    if (UpperAscii(ToAnsi(tree.GetCell(node, kName))) == wanted) return node;
  }
  return nullptr;
}

}  // namespace albumhound

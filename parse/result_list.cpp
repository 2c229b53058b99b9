#include "parse/result_list.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "common/code_page.h"
#include "common/text.h"
#include "parse/album_reader.h"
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Position of the first exact occurrence of `marker`, or -1. The standard
// search jumps between occurrences of the marker's first byte.
qsizetype IndexOf(const QByteArray& page, std::string_view marker) {
  const size_t at =
      std::string_view(page.constData(), page.size()).find(marker);
  return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

}  // namespace

bool SkipToList(QByteArray& page) {
  constexpr std::string_view marker = "One list";
  const qsizetype at = IndexOf(page, marker);
  if (at < 0) return false;
  page.remove(0, qMin(page.size(), at + qsizetype(marker.size()) + 1));
  return true;
}

int ReadResultCount(QByteArray& page) {
  constexpr std::string_view marker = " result(s) found displayed on";
  const qsizetype at = IndexOf(page, marker);
  if (at < 0) return 0;
  // Walk back from the marker's leading blank over blanks and digits.
  const char* data = page.constData();
  qsizetype stop = at;
  while (stop >= 0 && (data[stop] == ' ' || IsDigit(data[stop]))) --stop;
  int count = 0;
  if (stop >= 0) {
    count = TextToInt(TrimView(QByteArrayView(page).sliced(stop + 1)));
  }
  page.remove(0, at + qsizetype(marker.size()));
  return count;
}

int ReadPageCount(QByteArray& page) {
  constexpr std::string_view marker = "page(s).";
  const qsizetype at = IndexOf(page, marker);
  if (at < 0) return 0;
  const int pages = TextToInt(TrimView(QByteArrayView(page).first(at)));
  page.remove(0, at + qsizetype(marker.size()));
  return pages;
}

QString FoundStatus(const QByteArray& title) {
  const QString wide = ToWide(title);
  QString status;
  status.reserve(wide.size() + 11);
  status.append(QLatin1String("found \""))
      .append(wide)
      .append(QLatin1String("...\""));
  return status;
}

void ParseNextAlbum(SearchWindow& window, SearchRun& run, QByteArray& page) {
  QByteArrayView view = page;
  ParseNextAlbumWith<FastCut>(window, run, view);
  page.remove(0, page.size() - view.size());
}

AlbumNodes InsertAlbumNodes(CatalogueTree& tree, const QByteArray& artist,
                            const QByteArray& title,
                            const DetailViews& values) {
  const CodePage& page = CodePage::System();
  AlbumNodes nodes;
  nodes.artist = FindArtistNode(tree, artist);
  if (nodes.artist == nullptr) {
    nodes.artist = tree.AddNode(nullptr, {page.ToWide(artist)}, artist);
  } else {
    // An existing artist shows the spelling of its newest album; its record
    // keeps the first one.
    tree.SetCell(nodes.artist, kName, page.ToWide(artist));
  }
  nodes.album = tree.AddNode(
      nodes.artist,
      {page.ToWide(title),
       TextToInt(values.Year) >= 1 ? page.ToWide(values.Year) : QString(),
       page.ToWide(values.TotalTime), page.ToWide(values.Genre)},
      title);
  return nodes;
}

void InsertTrackNode(CatalogueTree& tree, CatalogueNode* album, QString number,
                     QByteArray* title, QString time) {
  if (album == nullptr) return;  // no album to hang it on
  QString name = CodePage::System().ToWide(*title);
  tree.AddNode(album, {std::move(name), std::move(number), std::move(time)},
               std::move(*title));
  title->clear();
}

void TestAlbumWords(SearchWindow& window, SearchRun& run,
                    const AlbumNodes& nodes) {
  ApplyWordTest(
      window, run,
      window.Mode() == SearchMode::kArtist ? nodes.artist : nodes.album);
}

void AddAlbum(SearchWindow& window, SearchRun& run, const AlbumEntry& album) {
  DetailViews values;
  values.TotalTime = album.TotalTime;
  values.Year = album.Year;
  values.Genre = album.Genre;
  CatalogueTree& tree = window.Tree();
  const AlbumNodes nodes =
      InsertAlbumNodes(tree, album.Artist, album.Title, values);
  for (const TrackEntry& track : album.Tracks) {
    QByteArray title = track.Title;
    InsertTrackNode(tree, nodes.album, ToWide(track.Number), &title,
                    ToWide(track.Time));
  }
  TestAlbumWords(window, run, nodes);
}

namespace {

// UpperAscii(ToAnsi(name)) == UpperAscii(artist), for a name that is all
// ASCII in a code page where ASCII converts byte for byte; unknown (nullopt)
// otherwise.
std::optional<bool> SameUpperAscii(const QString& name,
                                   const QByteArray& artist) {
  auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
  const auto* bytes =
      reinterpret_cast<const unsigned char*>(artist.constData());
  bool same = name.size() == artist.size();
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (units[i] >= 0x80) return std::nullopt;
    if (same && upper(units[i]) != upper(bytes[i])) same = false;
  }
  return same;
}

}  // namespace

CatalogueNode* FindArtistNode(const CatalogueTree& tree,
                              const QByteArray& artist) {
  const bool ascii_page = CodePage::System().ascii_compatible();
  QByteArray wanted;  // UpperAscii(artist), made when a name needs it
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextSibling(node)) {
    const QString name = tree.GetCell(node, kName);
    if (ascii_page) {
      if (const std::optional<bool> same = SameUpperAscii(name, artist)) {
        if (*same) return node;
        continue;
      }
    }
    if (wanted.isNull()) wanted = UpperAscii(artist);
    if (UpperAscii(ToAnsi(name)) == wanted) return node;
  }
  return nullptr;
}

}  // namespace albumhound

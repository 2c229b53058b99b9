// The MusicBrainz answers on arbitrary bytes: every reader the source uses
// on an answer (artist search, release search, browse page, lookup), the
// mapping of what they read into release groups, artists and album nodes,
// then a whole search that gets the input's answers one after the other.
//
// Byte 0: bit 0 the search mode (title, else artist), bit 1 the album
// limit off, bit 2 a limit of 1 instead of 20. Then the search words up to
// a zero byte, then the answers, each ended by kSeparator (a lone answer is
// the rest of the input). The input is cut at the real fetch's body limit.
//
// Checked: no reader gives more than a page of hits or a release more than
// kMaxReleaseTracks tracks; no text holds a control character; times read
// as "m:ss"; a browse page counts at least the entries it returned; the
// tree keeps its three levels, each album with its release's tracks
// numbered from 1; a search asks once per answer and once more at most,
// and keeps to the album limit.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "common/code_page.h"
#include "common/text.h"
#include "search/connection_dialog.h"
#include "search/curl_page_fetcher.h"
#include "search/headless_search_window.h"
#include "search/json_fetcher.h"
#include "search/musicbrainz_artists.h"
#include "search/musicbrainz_json.h"
#include "search/musicbrainz_nodes.h"
#include "search/musicbrainz_query.h"
#include "search/musicbrainz_rate.h"
#include "search/musicbrainz_release_groups.h"
#include "search/musicbrainz_search.h"
#include "search/musicbrainz_source.h"
#include "search/musicbrainz_words.h"
#include "search/result_filter.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace albumhound::fuzz {
namespace {

constexpr char kSeparator[] = "\n--\n";

// More than a search of one artist asks, fewer than would make a slow
// input.
constexpr int kMaxRequests = 64;

bool Clean(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 32 || c.unicode() == 0x7F) return false;
  }
  return true;
}

void CheckTime(const QString& time) {
  static const QRegularExpression form(QStringLiteral("^\\d+:[0-5]\\d$"));
  Check(time.isEmpty() || form.match(time).hasMatch(), "time form");
}

void CheckRelease(const MusicBrainzRelease& r) {
  for (const QString* text :
       {&r.id, &r.title, &r.artist, &r.artist_id, &r.artist_disambiguation,
        &r.year, &r.total_time, &r.genre, &r.status, &r.date, &r.group_id,
        &r.group_type}) {
    Check(Clean(*text), "control character in a release");
  }
  Check(r.tracks.size() <= size_t(kMaxReleaseTracks), "too many tracks");
  Check(r.score >= 0, "negative score");
  Check(r.year.isEmpty() || r.year.size() == 4, "year form");
  CheckTime(r.total_time);
  for (const MusicBrainzTrack& t : r.tracks) {
    Check(Clean(t.title), "control character in a track");
    CheckTime(t.time);
  }
  for (const MusicBrainzMedium& m : r.media) {
    Check(Clean(m.format), "control character in a format");
    Check(m.track_count >= 0 && m.listed >= -1, "medium counts");
  }
}

// Three levels, and every album as many tracks as numbered.
void CheckShape(const CatalogueTree& tree) {
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist != nullptr;
       artist = tree.NextSibling(artist)) {
    Check(tree.LevelOf(artist) == NodeLevel::kArtist, "artist level");
    for (CatalogueNode* album = tree.FirstChild(artist); album != nullptr;
         album = tree.NextSibling(album)) {
      Check(tree.LevelOf(album) == NodeLevel::kAlbum, "album level");
      int number = 0;
      for (CatalogueNode* track = tree.FirstChild(album); track != nullptr;
           track = tree.NextSibling(track)) {
        Check(tree.LevelOf(track) == NodeLevel::kTrack, "track level");
        Check(tree.ChildCount(track) == 0, "node below a track");
        Check(tree.GetCell(track, kYearNumber) == QString::number(++number),
              "track number");
      }
    }
  }
}

void CheckAlbum(const CatalogueTree& tree, CatalogueNode* album,
                const MusicBrainzRelease& release) {
  Check(tree.ChildCount(album) == int(release.tracks.size()),
        "album tracks differ from the release's");
}

// Every reader on the one body, and what the source makes of it.
void ReadAll(const QByteArray& body, const QStringList& words) {
  CatalogueTree tree;
  if (auto artists = ReadArtistSearch(body)) {
    Check(artists->size() <= size_t(kMusicBrainzPageSize), "artist hits");
    for (const MusicBrainzArtist& a : *artists) {
      Check(!a.id.isEmpty() && !a.name.isEmpty(), "artist without id");
      Check(Clean(a.name) && Clean(a.sort_name) && Clean(a.disambiguation),
            "control character in an artist");
    }
    const std::vector<MusicBrainzArtist> taken =
        TakeArtists(*artists, words, kMusicBrainzArtists);
    Check(taken.size() <= size_t(kMusicBrainzArtists), "artists taken");
    for (const MusicBrainzArtist& a : taken) {
      Check(PassesMusicBrainzWordTest(
                words, QStringList{a.name, a.sort_name} + a.aliases),
            "artist taken against the word test");
      CheckShape(tree);
      AddArtistNode(tree, ArtistNodeName(a, taken));
    }
  }
  if (auto page = ReadArtistReleases(body)) {
    Check(page->returned <= kMusicBrainzPageSize, "page entries");
    Check(page->releases.size() <= size_t(page->returned), "page releases");
    Check(qint64(page->release_count) - page->offset >= page->returned,
          "page count below what it returned");
    CatalogueNode* artist = AddArtistNode(tree, QStringLiteral("a"));
    MusicBrainzAlbumGroups groups;
    std::vector<CatalogueNode*> nodes;
    for (const MusicBrainzRelease& r : page->releases) {
      CheckRelease(r);
      size_t index = 0;
      switch (groups.Add(r, &index)) {
        case EditionAdded::kNotAlbum:
          break;
        case EditionAdded::kNewAlbum:
          Check(index == nodes.size(), "new album's place");
          nodes.push_back(AddReleaseNode(tree, artist, r));
          break;
        case EditionAdded::kRepresentative:
        case EditionAdded::kOther:
          Check(index < nodes.size(), "edition of no album");
          ReplaceReleaseNode(tree, nodes[index],
                             groups.Albums()[index].release);
          break;
      }
    }
    Check(groups.Albums().size() == nodes.size(), "albums and nodes");
    for (size_t i = 0; i < nodes.size(); ++i) {
      CheckAlbum(tree, nodes[i], groups.Albums()[i].release);
    }
  }
  if (auto hits = ReadReleaseSearch(body)) {
    Check(hits->size() <= size_t(kMusicBrainzPageSize), "release hits");
    MusicBrainzAlbumGroups groups;
    for (const MusicBrainzRelease& r : *hits) {
      CheckRelease(r);
      Check(!r.id.isEmpty(), "hit without id");
      Check(r.tracks.empty() && r.total_time.isEmpty(), "hit with tracks");
      groups.Add(r);
    }
    Check(groups.Albums().size() <= hits->size(), "more albums than hits");
  }
  if (auto release = ReadRelease(body)) {
    CheckRelease(*release);
    CatalogueNode* artist = AddArtistNode(tree, release->artist);
    CheckAlbum(tree, AddReleaseNode(tree, artist, *release), *release);
  }
  CheckShape(tree);
}

// The service as the input says: each request gets the next answer.
class InputService : public JsonFetcher {
 public:
  explicit InputService(std::vector<QByteArray> answers)
      : answers_(std::move(answers)) {}
  HttpReply FetchJson(const QByteArray& url) override {
    Check(url.startsWith("http://127.0.0.1:9/ws/2/"), "request elsewhere");
    ++requests;
    if (next_ >= answers_.size()) return {};
    return {200, {}, answers_[next_++]};
  }
  int requests = 0;

 private:
  std::vector<QByteArray> answers_;
  size_t next_ = 0;
};

class InstantClock : public PaceClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return now_; }
  bool Wait(Duration span, const StopFlag& stop) override {
    now_ += span;
    return !stop.load();
  }

 private:
  std::chrono::steady_clock::time_point now_{};
};

class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

}  // namespace
}  // namespace albumhound::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace albumhound;
  using namespace albumhound::fuzz;
  if (size == 0) return 0;
  // What the real fetch would have kept.
  size = std::min(size, size_t(CurlFetchOptions{}.body_limit));
  const uint8_t flags = data[0];
  Pieces pieces(data + 1, size - 1);
  const QByteArray words = pieces.Next();
  const qsizetype start = 1 + words.size() + (pieces.AtEnd() ? 0 : 1);
  const QByteArray rest(reinterpret_cast<const char*>(data) + start,
                        qsizetype(size) - std::min<qsizetype>(start, size));

  std::vector<QByteArray> answers;
  const QByteArray separator(kSeparator);
  for (qsizetype from = 0; from <= rest.size();) {
    qsizetype end = rest.indexOf(separator, from);
    if (end < 0) end = rest.size();
    answers.push_back(rest.mid(from, end - from));
    from = end + separator.size();
    if (answers.size() >= size_t(kMaxRequests)) break;
  }

  const QStringList split = SplitSearchWords(ToWide(words));
  for (const QByteArray& answer : answers) ReadAll(answer, split);

  HeadlessSearchWindow window(
      ToWide(words), (flags & 1) ? SearchMode::kTitle : SearchMode::kArtist);
  Settings settings;
  settings.Source = SearchSource::kMusicBrainz;
  settings.MusicBrainzUrl = "http://127.0.0.1:9";
  settings.MaxAlbumCheck = (flags & 2) == 0;
  settings.MaxAlbum = (flags & 4) ? 1 : 20;
  InputService service(answers);
  InstantClock clock;
  NoDialog dialog;
  StopFlag stop{false};
  RunMusicBrainzSearch(window, service, dialog, settings, stop, clock);
  CheckShape(window.Tree());
  // Each answer is asked for once; the first request past them gets no
  // answer, which ends the search.
  Check(service.requests <= int(answers.size()) + 1,
        "requests without answers");
  if (settings.MaxAlbumCheck) {
    Check(window.Tree().CountAlbums() <= settings.MaxAlbum,
          "more albums than the limit allows");
  }
  return 0;
}

// The pages of tools/test_server.py, fetched with the real fetch and read
// with the real result readers: the server must serve what the program
// reads, or end-to-end tests built on it prove nothing.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "common/code_page.h"
#include "parse/result_list.h"
#include "search/album_nodes.h"
#include "search/curl_page_fetcher.h"
#include "search/search_query.h"
#include "search/search_run.h"
#include "support/fake_search_window.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using albumhound::testing::FakeSearchWindow;
using albumhound::testing::TestServerProcess;

// What a result page held, as the program reads it.
struct ReadPage {
  bool list_found = false;
  // Filled for page 1 only; it stays 0 for later pages.
  int result_count = 0;
  int page_count = 0;
  QStringList albums;  // "artist / title" of each album node, in order
  // Points into the window's tree, so it is valid only until the next Read() clears that tree.
  CatalogueNode* first_album = nullptr;
};

// Each test starts a server with its own switches, then calls Read(), which takes one page through
// the address builder, the fetcher, the header readers and the album parser. StartServer() must
// come first, because it puts the server's address into the settings that Read() fetches with.
class TestServerPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // libcurl picks up proxies from these variables by itself; clearing them keeps the surrounding
    // environment out of the tests.
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
      qunsetenv(name);
    }
  }

  void StartServer(const QStringList& switches = {}) {
    server_ = std::make_unique<TestServerProcess>(testing::TestServerScript(),
                                                  switches);
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
    settings_.DefaultConnect = false;
    // The server is entered as the proxy, so addresses from BuildSearchUrl() can be used as they
    // are and still reach it.
    settings_.Proxi = server_->ProxyAddress();
  }

  // Fetches page `page_number` of a search for `words` and reads its header
  // and up to ten albums into the window's tree.
  ReadPage Read(const QString& words, int page_number,
                SearchMode mode = SearchMode::kArtist) {
    const QString first = BuildSearchUrl(words, mode);
    // Page 1 is the search address itself, and later pages are derived from it.
    const QString url = page_number == 1 ? first : PageUrl(first, page_number);
    CurlPageFetcher fetcher(settings_, stop_);
    QByteArray page = fetcher.FetchPage(ToAnsi(url));
    window_.search_text = words;
    window_.mode = mode;
    // Without this, albums from an earlier Read() would be listed again.
    window_.tree.ClearAll();
    ReadPage read;
    read.list_found = SkipToList(page);
    // Without a list the counts stay 0 and no album is read.
    if (!read.list_found) return read;
    // On later pages the program only skips the header; the count before
    // "page(s)." is not the page count there.
    if (page_number == 1) read.result_count = ReadResultCount(page);
    read.page_count = ReadPageCount(page);
    SearchRun run;
    run.KeepParsing = true;
    AlbumReader albums(page);
    // Ten albums make a full page here; the loop ends sooner once run.KeepParsing is false.
    for (int i = 0; i < 10 && run.KeepParsing; ++i) {
      ParseNextAlbum(window_, run, albums);
    }
    CatalogueTree& tree = window_.tree;
    // Artists are the top level and albums their children, so the list follows the order of the
    // tree.
    for (CatalogueNode* artist = tree.FirstTopLevel(); artist;
         artist = tree.NextSibling(artist)) {
      for (CatalogueNode* album = tree.FirstChild(artist); album;
           album = tree.NextSibling(album)) {
        if (!read.first_album) read.first_album = album;
        // An album without a title still gives an entry, one that ends in " / ".
        read.albums << tree.GetCell(artist, 0) + QStringLiteral(" / ") +
                           tree.GetCell(album, 0);
      }
    }
    return read;
  }

  std::unique_ptr<TestServerProcess> server_;
  Settings settings_;
  // No test sets it, so no fetch is stopped through it.
  StopFlag stop_{false};
  FakeSearchWindow window_;
};

// At ten a page, 57 results fill five pages and leave 57 - 50 = 7 for the sixth, Volumes 51 to 57.
TEST_F(TestServerPagesTest, FiftySevenResultsOnSixPages) {
  StartServer();
  const ReadPage first = Read(QStringLiteral("paging band"), 1);
  EXPECT_TRUE(first.list_found);
  EXPECT_EQ(first.result_count, 57);
  EXPECT_EQ(first.page_count, 6);
  // An assertion that ends the test, since front() and back() need a list that is not empty.
  ASSERT_EQ(first.albums.size(), 10);
  EXPECT_EQ(first.albums.front(), QStringLiteral("Paging Band / Volume 1"));
  EXPECT_EQ(first.albums.back(), QStringLiteral("Paging Band / Volume 10"));

  const CatalogueTree& tree = window_.tree;
  const CatalogueNode* album = first.first_album;
  // Album cells hold the title in 0, the year in 1 and the genre in 3; track cells hold title,
  // number and length in 0 to 2.
  EXPECT_EQ(tree.GetCell(album, 1), QStringLiteral("1960"));
  EXPECT_EQ(tree.GetCell(album, 3), QStringLiteral("jazz"));
  ASSERT_EQ(tree.ChildCount(album), 8);
  const CatalogueNode* track = tree.FirstChild(album);
  EXPECT_EQ(tree.GetCell(track, 0), QStringLiteral("Part 1"));
  EXPECT_EQ(tree.GetCell(track, 1), QStringLiteral("1"));
  EXPECT_EQ(tree.GetCell(track, 2), QStringLiteral("1:10"));

  // Clears the tree, so `album` and `track` must not be used from here on.
  const ReadPage last = Read(QStringLiteral("paging band"), 6);
  EXPECT_TRUE(last.list_found);
  ASSERT_EQ(last.albums.size(), 7);
  EXPECT_EQ(last.albums.front(), QStringLiteral("Paging Band / Volume 51"));
  EXPECT_EQ(last.albums.back(), QStringLiteral("Paging Band / Volume 57"));
}

TEST_F(TestServerPagesTest, ThousandAlbumsOnAHundredPages) {
  StartServer();
  const ReadPage first = Read(QStringLiteral("thousand orchestra"), 1);
  EXPECT_EQ(first.result_count, 1000);
  EXPECT_EQ(first.page_count, 100);
  EXPECT_EQ(first.albums.size(), 10);
  // Page 100 begins at result 99 * 10 + 1 = 991 and so ends exactly at 1000.
  const ReadPage last = Read(QStringLiteral("thousand orchestra"), 100);
  ASSERT_EQ(last.albums.size(), 10);
  EXPECT_EQ(last.albums.back(),
            QStringLiteral("Thousand Orchestra / Opus 1000"));
}

TEST_F(TestServerPagesTest, TitleSearchAndSpecialAlbums) {
  StartServer();
  const ReadPage wall = Read(QStringLiteral("wall"), 1, SearchMode::kTitle);
  EXPECT_EQ(wall.result_count, 1);
  EXPECT_EQ(wall.albums, QStringList{QStringLiteral("Pink Floyd / The Wall")});

  // Cyrillic has to survive both ways, in the search address and in the cells read back.
  const ReadPage kino = Read(QStringLiteral("кино"), 1);
  EXPECT_EQ(kino.albums, QStringList{QStringLiteral("Кино / Группа крови")});

  // No title and no year: an album node with empty cells 0 and 1.
  const ReadPage nulls = Read(QStringLiteral("nulls"), 1);
  // Ends the test if no album was read, as first_album would then be null.
  ASSERT_EQ(nulls.albums.size(), 1);
  EXPECT_TRUE(window_.tree.GetCell(nulls.first_album, 0).isEmpty());
  EXPECT_TRUE(window_.tree.GetCell(nulls.first_album, 1).isEmpty());

  // A search without hits still serves a page with the list marker, unlike the page in
  // PageWithoutListMarker.
  const ReadPage none = Read(QStringLiteral("no such band"), 1);
  EXPECT_TRUE(none.list_found);
  EXPECT_EQ(none.result_count, 0);
  EXPECT_TRUE(none.albums.isEmpty());
}

TEST_F(TestServerPagesTest, PageWithoutListMarker) {
  StartServer({QStringLiteral("--no-list-marker")});
  EXPECT_FALSE(Read(QStringLiteral("paging band"), 1).list_found);
}

TEST_F(TestServerPagesTest, FirstPageWithoutPageCount) {
  StartServer({QStringLiteral("--no-page-count")});
  const ReadPage first = Read(QStringLiteral("paging band"), 1);
  EXPECT_TRUE(first.list_found);
  EXPECT_EQ(first.result_count, 57);
  // A missing page count reads as 0 and leaves the result count unaffected.
  EXPECT_EQ(first.page_count, 0);
  // Only the first page lacks it.
  EXPECT_EQ(Read(QStringLiteral("paging band"), 2).albums.size(), 10);
}

TEST_F(TestServerPagesTest, FaultsCanBeKeptToOnePage) {
  // The error is limited to page 3; reading pages 2 and 4 as well shows that it neither starts
  // early nor lasts.
  StartServer({QStringLiteral("--error-page"), QStringLiteral("--fault-page"),
               QStringLiteral("3")});
  EXPECT_EQ(Read(QStringLiteral("paging band"), 2).albums.size(), 10);
  EXPECT_FALSE(Read(QStringLiteral("paging band"), 3).list_found);
  EXPECT_EQ(Read(QStringLiteral("paging band"), 4).albums.size(), 10);
}

}  // namespace
}  // namespace albumhound

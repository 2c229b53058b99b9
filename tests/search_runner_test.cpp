/*
 * Runs RunSearch against a scripted source and a fake window, so that the shared part of a search
 * is tested without a network. Each table case scripts the answer kinds, the verdict on the first
 * answer and the albums per later page, then states the end, status text, album count and number
 * of requests expected. The source and the runner meet in the SourceRun: the source announces a
 * total, adds and counts albums and names a shortfall there, and asks it whether more may be read.
 * The order is first request, ReadFirst, then NextRequest, Ask and Read for one page after
 * another.
 */
#include "search/search_runner.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "parse/album_entry.h"
#include "search/album_nodes.h"
#include "search/album_source.h"
#include "support/case_name.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeSearchWindow;

// Run returns false at once, so a lost connection cannot wait for a user. NoFirstAnswer expects a
// single request, which means that false leads to no second try.
class NoDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

// A source that plays a script: the kind of each answer, how many albums
// each later answer holds. Its albums all belong to "Fake Band".
class ScriptedSource : public AlbumSource {
 public:
  // The name turns up in the status texts the table expects, as in "Fake is busy, try again
  // later".
  QString ServiceName() const override { return u"Fake"_s; }
  QByteArray FirstRequest(const QString&, SearchMode) override {
    return "first";
  }
  Answer Ask(const QByteArray& request, SourceRun&) override {
    // Taken before the push, so the first request gets answers[0] and the request for page 1 gets
    // answers[1].
    const size_t n = asked.size();
    asked.push_back(request);
    // A request beyond the script counts as a lost connection, so one request too many changes the
    // outcome instead of reading past the vector.
    return {n < answers.size() ? answers[n] : AnswerKind::kNoConnection,
            "body"};
  }
  FirstRead ReadFirst(QByteArray, SourceRun& run) override {
    if (first_read == FirstRead::kAlbums) run.AnnounceCount(announced);
    return first_read;
  }
  QByteArray NextRequest(SourceRun&) override {
    // An empty request means there are no more pages. It also keeps next_page in range for Read,
    // which indexes pages without a check of its own.
    if (next_page >= pages.size()) return {};
    return "page " + QByteArray::number(qsizetype(next_page + 1));
  }
  bool Read(Answer answer, SourceRun& run) override {
    // The shortfall is recorded before Read returns false; the runner takes the cause in the
    // status text from it.
    if (answer.kind == AnswerKind::kBusy) run.EndsShort(Shortfall::kBusy);
    if (answer.kind == AnswerKind::kNoConnection) {
      run.EndsShort(Shortfall::kNoConnection);
    }
    if (answer.kind != AnswerKind::kOk) return false;
    for (int i = 0; i < pages[next_page] && run.MayReadMore(); ++i) {
      // Called before each album, not once per page, so a page of 0 albums never reaches it and
      // the old tree stays. Repeated calls must keep the albums already added.
      run.BeginAlbums();
      AlbumEntry album;
      album.Artist = "Fake Band";
      // The counter runs on across pages, so titles stay distinct: page 2 of {10, 10, 5} starts at
      // "Album 11".
      album.Title = "Album " + QByteArray::number(++albums_made);
      album.Tracks.push_back({"1", "One", "1:00"});
      AddAlbum(run.Window(), run.Values(), album);
      run.CountAlbum();
    }
    // Moves on after a good answer even if the limit cut the page short or it held no album.
    ++next_page;
    return true;
  }

  std::vector<AnswerKind> answers;  // the first one's, then the later ones'
  FirstRead first_read = FirstRead::kAlbums;
  int announced = 0;
  std::vector<int> pages;  // albums on each later answer
  std::vector<QByteArray> asked;
  size_t next_page = 0;
  int albums_made = 0;
};

struct RunCase {
  const char* name;
  std::vector<AnswerKind> answers;
  FirstRead first_read;
  // The total after "of" in the status, unless the limit is lower: 25 announced with a limit of 20
  // shows "of 20".
  int announced;
  std::vector<int> pages;
  bool limit_on;  // with the album limit at 20
  SearchEnd end;
  QString status;
  int albums;  // in the tree afterwards
  // Includes the first request, so three pages read in full make 4.
  size_t requests;
};

// Found by GoogleTest through the argument's namespace; a failure then shows the case name.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SearchRunnerTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(SearchRunnerTest, SharedRunEndsAsTheSourceLeavesIt) {
  const RunCase& c = GetParam();
  FakeSearchWindow window;
  window.search_text = u"fake"_s;
  // Left alone by every run that reads no album.
  window.tree.AddNode(nullptr, {u"Old"_s}, "Old");
  ScriptedSource source;
  source.answers = c.answers;
  source.first_read = c.first_read;
  source.announced = c.announced;
  source.pages = c.pages;
  NoDialog dialog;
  Settings settings;
  settings.MaxAlbumCheck = c.limit_on;
  // Set in every case, so NoLimitReadsAll also shows that 20 is ignored while MaxAlbumCheck is
  // off.
  settings.MaxAlbum = 20;
  StopFlag stop{false};

  EXPECT_EQ(RunSearch(window, source, dialog, settings, stop), c.end);
  EXPECT_EQ(window.status, c.status);
  EXPECT_EQ(window.tree.CountAlbums(), c.albums);
  EXPECT_EQ(source.asked.size(), c.requests);
  // "Old" must be the first node exactly when no album was read. It is not counted as an album,
  // since those cases expect 0 with it still in the tree.
  EXPECT_EQ(
      window.tree.FirstTopLevel() != nullptr &&
          window.tree.GetCell(window.tree.FirstTopLevel(), kName) == u"Old"_s,
      c.albums == 0);
  EXPECT_FALSE(window.wait_cursor);
  EXPECT_FALSE(window.stop_visible);
  // The search text is expected in the history once, after failed searches too.
  EXPECT_EQ(window.history.entries, QStringList{u"fake"_s});
}

constexpr AnswerKind kOk = AnswerKind::kOk;

INSTANTIATE_TEST_SUITE_P(
    Table, SearchRunnerTest,
    ::testing::Values(
        RunCase{"LimitEndsTheRequests",
                {kOk, kOk, kOk, kOk},
                FirstRead::kAlbums,
                25,
                {10, 10, 5},
                true,
                SearchEnd::kAlbumsRead,
                u"Albums showed 20 of 20"_s,
                20,
                3},
        RunCase{"NoLimitReadsAll",
                {kOk, kOk, kOk, kOk},
                FirstRead::kAlbums,
                25,
                {10, 10, 5},
                false,
                SearchEnd::kAlbumsRead,
                u"Albums showed 25 of 25"_s,
                25,
                4},
        RunCase{"BusyLaterNamesTheCause",
                {kOk, kOk, AnswerKind::kBusy},
                FirstRead::kAlbums,
                25,
                {10, 10, 5},
                false,
                SearchEnd::kIncomplete,
                u"Albums showed 10 of 25 (incomplete: Fake stayed busy)"_s,
                10,
                3},
        RunCase{"LostLaterNamesTheCause",
                {kOk, kOk, AnswerKind::kNoConnection},
                FirstRead::kAlbums,
                25,
                {10, 10, 5},
                false,
                SearchEnd::kIncomplete,
                u"Albums showed 10 of 25 (incomplete: Fake could not be "
                u"reached)"_s,
                10,
                3},
        RunCase{"BusyBeforeAnyAlbum",
                {kOk, AnswerKind::kBusy},
                FirstRead::kAlbums,
                25,
                {10},
                false,
                SearchEnd::kBadAnswer,
                u"Fake is busy, try again later"_s,
                0,
                2},
        RunCase{"FirstAnswerBusy",
                {AnswerKind::kBusy},
                FirstRead::kAlbums,
                0,
                {},
                true,
                SearchEnd::kBadAnswer,
                u"Fake is busy, try again later"_s,
                0,
                1},
        RunCase{"FirstAnswerUnreadable",
                {kOk},
                FirstRead::kUnreadable,
                0,
                {},
                true,
                SearchEnd::kBadAnswer,
                u"Fake sent no answer that could be read"_s,
                0,
                1},
        RunCase{"NoFirstAnswer",
                {AnswerKind::kNoConnection},
                FirstRead::kAlbums,
                0,
                {},
                true,
                SearchEnd::kNoConnection,
                u"Check Internet Connection"_s,
                0,
                1},
        RunCase{"NothingMatches",
                {kOk},
                FirstRead::kNotFound,
                0,
                {},
                true,
                SearchEnd::kNotFound,
                u"Not found"_s,
                0,
                1},
        RunCase{"NoAlbumCame",
                {kOk, kOk},
                FirstRead::kAlbums,
                3,
                {0},
                true,
                SearchEnd::kNotFound,
                u"Not found"_s,
                0,
                2}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

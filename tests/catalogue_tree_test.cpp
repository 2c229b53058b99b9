/*
 * Checks CatalogueTree, a tree of artists, albums and tracks, through its public calls: insertion,
 * navigation, search by name, sorting, deletion, moving nodes between trees and the calls made to
 * an observer. The shared fixture fills a tree, remembers node pointers by name and reads the tree
 * back in pre-order, so an expected state can be written as a list of names. Tables of cases drive
 * the search, sort, click, delete and selection tests. The observer tests compare a log of calls,
 * each with what the tree showed at that moment, and the row tests at the end compare a randomly
 * changed tree with a plain vector.
 */
#include "catalogue/catalogue_tree.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/code_page.h"

namespace albumhound {
namespace {

// Reads the literal's bytes as UTF-8, which names beyond ASCII such as "Ärzte Live" need to arrive
// as the right characters.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds nodes the way the result reader and the file reader do, and reads
// the tree back as names.
class TreeTest : public ::testing::Test {
 protected:
  // Inserts the node bare and then gives it its record and cells in separate calls, unlike
  // AddNode, which does it all at once. A refused parent gives null before anything is recorded. A
  // repeated name overwrites the map entry, so Node() then finds the latest node of that name.
  CatalogueNode* Add(CatalogueNode* parent, const QString& name,
                     const QString& number = QString()) {
    CatalogueNode* node = tree_.InsertNode(parent);
    if (!node) return nullptr;
    auto info = std::make_unique<TNodeInfo>();
    info->Text = ToAnsi(name);
    info->Item = node;
    tree_.SetNodeInfo(node, std::move(info));
    tree_.SetCell(node, kName, name);
    tree_.SetCell(node, kYearNumber, number);
    names_[name] = node;
    return node;
  }

  // Every node's cell 0 in pre-order.
  QStringList PreOrder() const {
    QStringList names;
    // After the first node the walk rests on NextInPreOrder alone, so a broken link to a child,
    // sibling or parent shows up as a shortened or reordered list.
    for (CatalogueNode* n = tree_.FirstTopLevel(); n;
         n = tree_.NextInPreOrder(n)) {
      names << tree_.GetCell(n, kName);
    }
    return names;
  }

  // Looks in the map, not in the tree: a name that was never added gives null, but the name of a
  // deleted node still gives its old pointer. Such a pointer must not be handed to the tree again.
  CatalogueNode* Node(const char* name) const {
    auto it = names_.find(U(name));
    return it == names_.end() ? nullptr : it->second;
  }

  // Alpha: A1 (t1, t2), A2 (no tracks), A3 (t3); Beta: B1 (t4), B2 (t5, t6).
  void BuildSample() {
    // Thirteen nodes: two artists, five albums and six tracks. Tests below rely on these counts,
    // and on the nodes being added in pre-order, so a change here also means a change to
    // kSampleOrder and to the numbers written out in the tests.
    CatalogueNode* alpha = Add(nullptr, U("Alpha"));
    CatalogueNode* a1 = Add(alpha, U("A1"), U("1990"));
    Add(a1, U("t1"), U("1"));
    Add(a1, U("t2"), U("2"));
    Add(alpha, U("A2"), U("1991"));
    CatalogueNode* a3 = Add(alpha, U("A3"), U("1992"));
    Add(a3, U("t3"), U("1"));
    CatalogueNode* beta = Add(nullptr, U("Beta"));
    CatalogueNode* b1 = Add(beta, U("B1"));
    Add(b1, U("t4"));
    CatalogueNode* b2 = Add(beta, U("B2"));
    Add(b2, U("t5"));
    Add(b2, U("t6"));
  }

  CatalogueTree tree_;
  // Plain pointers into tree_. The map owns nothing and does not hear of deletions, clears or
  // moves to another tree, so its entries can outlive their nodes.
  std::map<QString, CatalogueNode*> names_;
};

// The pre-order names BuildSample should give. Its size also serves as the expected node count, so
// every sample node has to be listed.
const QStringList kSampleOrder = {
    U("Alpha"), U("A1"), U("t1"), U("t2"), U("A2"), U("A3"), U("t3"),
    U("Beta"),  U("B1"), U("t4"), U("B2"), U("t5"), U("t6")};

TEST_F(TreeTest, LevelFollowsDepthAndTracksTakeNoChildren) {
  BuildSample();
  EXPECT_EQ(tree_.LevelOf(Node("Alpha")), NodeLevel::kArtist);
  EXPECT_EQ(tree_.LevelOf(Node("A1")), NodeLevel::kAlbum);
  EXPECT_EQ(tree_.LevelOf(Node("t1")), NodeLevel::kTrack);
  // Null gives the top level's answer instead of failing, in line with InsertNode(nullptr), which
  // adds an artist.
  EXPECT_EQ(tree_.LevelOf(nullptr), NodeLevel::kArtist);

  const int before = tree_.NodeCount();
  // A track refuses a child: the call returns null and the counts stay as they were, so the tree
  // cannot grow a fourth level.
  EXPECT_EQ(tree_.InsertNode(Node("t1")), nullptr);
  EXPECT_EQ(tree_.NodeCount(), before);
  EXPECT_EQ(tree_.ChildCount(Node("t1")), 0);
}

TEST_F(TreeTest, NavigationLinksParentsChildrenAndSiblings) {
  // Asked before the sample is built: an empty tree answers null and zero, which ends a walk
  // before it starts.
  EXPECT_EQ(tree_.FirstTopLevel(), nullptr);
  EXPECT_EQ(tree_.NodeCount(), 0);
  BuildSample();

  EXPECT_EQ(tree_.FirstTopLevel(), Node("Alpha"));
  EXPECT_EQ(tree_.NextSibling(Node("Alpha")), Node("Beta"));
  EXPECT_EQ(tree_.NextSibling(Node("Beta")), nullptr);
  EXPECT_EQ(tree_.Parent(Node("Alpha")), nullptr);
  EXPECT_EQ(tree_.Parent(Node("A3")), Node("Alpha"));
  EXPECT_EQ(tree_.Parent(Node("t3")), Node("A3"));
  EXPECT_EQ(tree_.FirstChild(Node("Alpha")), Node("A1"));
  EXPECT_EQ(tree_.FirstChild(Node("A2")), nullptr);
  EXPECT_EQ(tree_.ChildCount(Node("Alpha")), 3);
  EXPECT_EQ(tree_.ChildCount(Node("B2")), 2);
  EXPECT_EQ(tree_.TopLevelCount(), 2);
  EXPECT_EQ(tree_.NodeCount(), kSampleOrder.size());

  // Rows count from zero among the siblings alone. Beta is the second artist, so 1; A3 is the
  // third album of Alpha, so 2, however many tracks lie between them in pre-order.
  EXPECT_EQ(tree_.IndexInParent(Node("Beta")), 1);
  EXPECT_EQ(tree_.IndexInParent(Node("A3")), 2);
  EXPECT_EQ(tree_.IndexInParent(Node("t6")), 1);
  // A null parent stands for the list of artists here.
  EXPECT_EQ(tree_.ChildAt(nullptr, 1), Node("Beta"));
  EXPECT_EQ(tree_.ChildAt(Node("Alpha"), 2), Node("A3"));
  // Alpha has three albums, so row 3 is the first one past the end. Rows out of range give null on
  // both sides.
  EXPECT_EQ(tree_.ChildAt(Node("Alpha"), 3), nullptr);
  EXPECT_EQ(tree_.ChildAt(Node("Alpha"), -1), nullptr);
  EXPECT_EQ(tree_.ChildAt(Node("A2"), 0), nullptr);

  EXPECT_EQ(tree_.FirstChild(nullptr), nullptr);
  EXPECT_EQ(tree_.NextSibling(nullptr), nullptr);
  EXPECT_EQ(tree_.Parent(nullptr), nullptr);
  // ChildCount(nullptr) is 0 although ChildAt(nullptr, row) reads the artists. Code that wants the
  // number of artists has to call TopLevelCount, as ChildCountOf in the observer below does.
  EXPECT_EQ(tree_.ChildCount(nullptr), 0);
  // -1 because 0 would be a valid row.
  EXPECT_EQ(tree_.IndexInParent(nullptr), -1);
}

TEST_F(TreeTest, PreOrderVisitsParentsFirstAndEndsWithNone) {
  BuildSample();
  EXPECT_EQ(PreOrder(), kSampleOrder);
  // The last track of an artist's last album leads to the next artist.
  EXPECT_EQ(tree_.NextInPreOrder(Node("t3")), Node("Beta"));
  // An album without tracks leads to its next sibling.
  EXPECT_EQ(tree_.NextInPreOrder(Node("A2")), Node("A3"));
  // t6 is the last track of the last album of the last artist. Climbing past B2 and Beta finds no
  // further sibling, and null ends the walk.
  EXPECT_EQ(tree_.NextInPreOrder(Node("t6")), nullptr);
  EXPECT_EQ(tree_.NextInPreOrder(nullptr), nullptr);
}

TEST_F(TreeTest, CountAlbumsCountsOnlyTheMiddleLevel) {
  EXPECT_EQ(tree_.CountAlbums(), 0);
  BuildSample();
  // A1, A2, A3, B1 and B2; A2 counts although it has no tracks. Deleting A1 also removes t1 and
  // t2, but the number of albums falls by one only.
  EXPECT_EQ(tree_.CountAlbums(), 5);
  tree_.DeleteNode(Node("A1"));
  EXPECT_EQ(tree_.CountAlbums(), 4);
}

TEST_F(TreeTest, CellsIgnoreNullNodesAndBadColumns) {
  CatalogueNode* node = Add(nullptr, U("Artist"));
  // Each column gets a text of its own (0, 11, 22 and so on), so that a write landing in the wrong
  // column is noticed when the cells are read back below.
  for (int column = 0; column < kColumnCount; ++column) {
    tree_.SetCell(node, column, QString::number(column * 11));
  }
  // The first column too low, the first too high, and the ends of the int range, where arithmetic
  // on the column before a range check could overflow. Writes are dropped and reads give an empty
  // text.
  for (int column : {-1, kColumnCount, 100, INT_MIN, INT_MAX}) {
    tree_.SetCell(node, column, U("bad"));
    EXPECT_TRUE(tree_.GetCell(node, column).isEmpty()) << column;
  }
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(tree_.GetCell(node, column), QString::number(column * 11));
    tree_.SetCell(nullptr, column, U("ignored"));
    EXPECT_TRUE(tree_.GetCell(nullptr, column).isEmpty());
  }
  CatalogueNode* fresh = tree_.InsertNode(nullptr);
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_TRUE(tree_.GetCell(fresh, column).isEmpty());
  }
}

// Whether `text` is still shared with a copy somewhere (the node's record).
bool StillShared(const QByteArray& text) { return !text.isDetached(); }

TEST_F(TreeTest, NodeInfoIsReleasedWithItsNode) {
  BuildSample();
  // A heap-allocated text that the record shares with us: it becomes ours
  // alone once the record is released.
  auto attach = [this](CatalogueNode* node, const char* name) {
    // Copies of a QByteArray share one counted buffer. Once the function returns, the record and
    // the caller are its two holders, so the caller's copy counts as detached as soon as the
    // record is destroyed.
    QByteArray text(name);
    auto info = std::make_unique<TNodeInfo>();
    info->Text = text;
    info->Item = node;
    tree_.SetNodeInfo(node, std::move(info));
    return text;
  };
  const QByteArray track = attach(Node("t1"), "t1 text");
  const QByteArray album = attach(Node("A1"), "A1 text");
  const QByteArray other = attach(Node("t4"), "t4 text");
  // Without this the release checks below could pass for a text that was never shared, and prove
  // nothing.
  ASSERT_TRUE(StillShared(track));
  EXPECT_EQ(tree_.GetNodeInfo(Node("A1"))->Text, album);
  EXPECT_EQ(tree_.GetNodeInfo(Node("A1"))->Item, Node("A1"));

  // The album's own record and that of its track t1 must go together. t4 hangs under Beta and
  // keeps its record.
  tree_.DeleteNode(Node("A1"));
  EXPECT_FALSE(StillShared(track));
  EXPECT_FALSE(StillShared(album));
  EXPECT_TRUE(StillShared(other));

  // Replacing a record releases the old one.
  const QByteArray replaced = attach(Node("t5"), "old");
  // The returned copy is dropped at once; what matters is that the record holding "old" is
  // destroyed when the new one takes its place.
  attach(Node("t5"), "new");
  EXPECT_FALSE(StillShared(replaced));

  tree_.ClearAll();
  EXPECT_FALSE(StillShared(other));

  EXPECT_EQ(tree_.GetNodeInfo(nullptr), nullptr);
  QByteArray orphan("orphan");
  auto info = std::make_unique<TNodeInfo>();
  info->Text = orphan;
  // The call takes ownership even when there is no node to give the record to, so it has to
  // destroy the record rather than keep or leak it.
  tree_.SetNodeInfo(nullptr, std::move(info));
  EXPECT_FALSE(StillShared(orphan));
}

TEST(TreeLifetimeTest, DestroyingTheTreeReleasesEveryRecord) {
  QByteArray text("kept");
  {
    CatalogueTree tree;
    CatalogueNode* artist = tree.InsertNode(nullptr);
    // The inner call makes the album and the outer one the track, so the record sits on the
    // deepest level and is released only if the destructor reaches that far.
    CatalogueNode* track = tree.InsertNode(tree.InsertNode(artist));
    auto info = std::make_unique<TNodeInfo>();
    info->Text = text;
    tree.SetNodeInfo(track, std::move(info));
    ASSERT_TRUE(StillShared(text));
  }
  EXPECT_FALSE(StillShared(text));
}

// --- Find ---------------------------------------------------------------

struct FindCase {
  const char* label;
  const char* start;  // name of the start node; null: nothing selected
  const char* text;
  const char* found;  // null: not found
};

// GoogleTest finds this by its name and prints the label for a failed case; without it the struct
// would be shown as raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class FindTest : public TreeTest,
                 public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, FindsTheNextMatchInPreOrder) {
  // Pre-order here is Alpha Band, First Light, Intro, Second xABCy, Beta, Ärzte Live, alpha
  // return, Outro. The search begins after the start node, and with nothing selected the first
  // artist counts as the start: "band" then finds nothing, although Alpha Band holds it.
  CatalogueNode* alpha = Add(nullptr, U("Alpha Band"));
  Add(Add(alpha, U("First Light")), U("Intro"));
  Add(alpha, U("Second xABCy"));
  CatalogueNode* beta = Add(nullptr, U("Beta"));
  Add(beta, U("Ärzte Live"));
  Add(Add(beta, U("alpha return")), U("Outro"));

  const FindCase& c = GetParam();
  CatalogueNode* start = c.start ? Node(c.start) : nullptr;
  // A misspelt start name would look up as null and quietly run as "nothing selected", so the case
  // stops here instead.
  ASSERT_TRUE(!c.start || start) << c.start;
  CatalogueNode* found = tree_.FindNextByName(start, U(c.text));
  EXPECT_EQ(found, c.found ? Node(c.found) : nullptr)
      << "got " << tree_.GetCell(found, kName).toStdString();
}

// The rules held here: a match may lie anywhere in the name, case is folded in both the name and
// the text sought, also outside ASCII, and the search ends at the last node without wrapping
// round. An empty text finds nothing, though every name contains it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTest,
    ::testing::Values(
        FindCase{"NothingSelectedSkipsFirstArtist", nullptr, "band", nullptr},
        FindCase{"FromFirstArtistFindsItsAlbum", "Alpha Band", "light",
                 "First Light"},
        FindCase{"FoldsBothSides", nullptr, "abc", "Second xABCy"},
        FindCase{"FoldsBeyondAscii", "Beta", "äRZTE", "Ärzte Live"},
        FindCase{"WholeNameMatches", nullptr, "SECOND XABCY", "Second xABCy"},
        FindCase{"StartIsNotTested", "alpha return", "alpha", nullptr},
        FindCase{"LaterMatchAfterMatchingStart", "Alpha Band", "alpha",
                 "alpha return"},
        FindCase{"ReachesTracks", "First Light", "tro", "Intro"},
        FindCase{"NoWrapAroundFromLastMatch", "Outro", "band", nullptr},
        FindCase{"EmptyTextFindsNothing", nullptr, "", nullptr},
        FindCase{"EmptyTextFromStart", "Alpha Band", "", nullptr},
        FindCase{"LongerThanAnyName", nullptr, "alpha return and more",
                 nullptr}),
    [](const ::testing::TestParamInfo<FindCase>& info) {
      return std::string(info.param.label);
    });

TEST(FindEmptyTreeTest, FindsNothing) {
  CatalogueTree tree;
  EXPECT_EQ(tree.FindNextByName(nullptr, QStringLiteral("a")), nullptr);
}

// --- Sort ---------------------------------------------------------------

struct SortCase {
  const char* label;
  int column;
  std::vector<const char*> keys;  // cell `column` of the nodes, in order
  // Read as "who comes first": for the keys Abcd, Abc, Ab the entry {2, 1, 0} says that the third
  // node inserted now leads and the first one is last.
  std::vector<int> sorted;        // insertion positions after the sort
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.label; }

class SortTest : public TreeTest,
                 public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortTest, HeaderClickSortsTopLevelStably) {
  const SortCase& c = GetParam();
  std::vector<CatalogueNode*> nodes;
  for (const char* key : c.keys) {
    CatalogueNode* node = tree_.InsertNode(nullptr);
    tree_.SetCell(node, c.column, U(key));
    nodes.push_back(node);
  }
  tree_.HeaderClick(c.column);
  EXPECT_EQ(tree_.SortColumn(), c.column);

  std::vector<int> order;
  for (CatalogueNode* n = tree_.FirstTopLevel(); n; n = tree_.NextSibling(n)) {
    // Turns the pointer back into the place where the node was inserted, so the result can be
    // compared with the table whatever the addresses are.
    order.push_back(std::find(nodes.begin(), nodes.end(), n) - nodes.begin());
  }
  EXPECT_EQ(order, c.sorted);
  // The order was read through the sibling links above; now the rows are asked for in both
  // directions. Links and rows have to agree after a sort.
  for (int row = 0; row < static_cast<int>(c.sorted.size()); ++row) {
    EXPECT_EQ(tree_.ChildAt(nullptr, row), nodes[c.sorted[row]]);
    EXPECT_EQ(tree_.IndexInParent(nodes[c.sorted[row]]), row);
  }
}

// Column 0 compares text, column 1 the number a cell begins with. "12a" reads as 12 and so falls
// between 11 and 13. An empty cell and " 7" read as 0, which puts " 7" before 3 and the empty cell
// after -1. "5", "05" and "+5" are equal and keep their order behind 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortTest,
    ::testing::Values(
        SortCase{"NameOrdinalUpperBeforeLower", 0, {"apple", "Zebra"}, {1, 0}},
        SortCase{"NamePrefixFirst", 0, {"Abcd", "Abc", "Ab"}, {2, 1, 0}},
        SortCase{"NameEqualKeepOrder", 0, {"b", "a", "b", "a"}, {1, 3, 0, 2}},
        // By UTF-16 unit, not by code point: a surrogate (D83D) sorts before
        // U+FF5E, and Latin letters before accented ones.
        SortCase{"NameUtf16Units",
                 0,
                 {"\uFF5E", "\U0001F600", "é", "z"},
                 {3, 2, 1, 0}},
        SortCase{"NameEmptyFirst", 0, {"a", ""}, {1, 0}},
        SortCase{"YearsAscending", 1, {"1999", "1985", "2001"}, {1, 0, 2}},
        SortCase{"TrackNumbersNumeric", 1, {"10", "2", "1"}, {2, 1, 0}},
        SortCase{"TrailingLetterIgnored", 1, {"13", "12a", "11"}, {2, 1, 0}},
        SortCase{"EmptyReadsZero", 1, {"1", "", "-1"}, {2, 1, 0}},
        SortCase{"LeadingBlankReadsZero", 1, {"3", " 7"}, {1, 0}},
        SortCase{
            "EqualNumbersKeepOrder", 1, {"5", "05", "+5", "3"}, {3, 0, 1, 2}},
        SortCase{"ArtistsWithoutYearStay", 1, {"", "", ""}, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<SortCase>& info) {
      return std::string(info.param.label);
    });

// A tree of many lists of every length, more of them on a level than the
// sort walks at once, and parents with one child above lists of their own:
// every list ends up sorted, equal keys in their old order, and no node is
// lost or moved to another parent.
TEST_F(TreeTest, RecursiveSortSortsEveryListOfALargeTree) {
  std::mt19937 random(5);
  auto name = [&] {
    // Few distinct names, so that equal keys are common.
    return QStringLiteral("n%1").arg(random() % 7);
  };
  // Each node's parent, and its children in insertion order.
  std::map<CatalogueNode*, std::vector<CatalogueNode*>> children;
  std::map<CatalogueNode*, int> inserted;  // insertion order, for stability
  int order = 0;
  // Artists are kept under the null key, so the check below treats the top level as one more list.
  auto add = [&](CatalogueNode* parent) {
    CatalogueNode* node = Add(parent, name(), QString::number(random() % 5));
    children[parent].push_back(node);
    inserted[node] = order++;
    return node;
  };
  for (int a = 0; a < 29; ++a) {
    CatalogueNode* artist = add(nullptr);
    // Every fifth artist gets exactly one album, a list with nothing to sort whose tracks still
    // need sorting. The others get 0 to 11 albums, so empty lists occur too.
    const int albums = a % 5 == 0 ? 1 : int(random() % 12);
    for (int b = 0; b < albums; ++b) {
      CatalogueNode* album = add(artist);
      const int tracks = int(random() % 17);
      for (int t = 0; t < tracks; ++t) add(album);
    }
  }
  for (const int column : {1, 0}) {
    // With a node selected, the click would sort only part of the tree.
    tree_.Select(nullptr);
    tree_.HeaderClick(column);
    for (auto& [parent, list] : children) {
      std::vector<CatalogueNode*> expected = list;
      // The list is in the order the tree had before this click, so a stable sort of it gives the
      // one order that is right, ties included. For column 0, which comes second, that starting
      // point is the result of sorting by number.
      std::stable_sort(expected.begin(), expected.end(),
                       [&](CatalogueNode* x, CatalogueNode* y) {
                         const QString kx = tree_.GetCell(x, column);
                         const QString ky = tree_.GetCell(y, column);
                         return column == 0 ? kx < ky : kx.toInt() < ky.toInt();
                       });
      std::vector<CatalogueNode*> found;
      const int count =
          parent ? tree_.ChildCount(parent) : tree_.TopLevelCount();
      for (int row = 0; row < count; ++row) {
        found.push_back(tree_.ChildAt(parent, row));
      }
      ASSERT_EQ(found, expected) << "column " << column;
      // The next click starts from this order.
      list = found;
    }
  }
  // The counter was raised once for each node added, so it is also the total.
  EXPECT_EQ(tree_.NodeCount(), order);
}

struct ClickCase {
  const char* label;
  const char* selected;  // null: nothing selected
  std::vector<const char*> expanded;
  int column;
  int sort_column;    // SortColumn afterwards
  const char* order;  // pre-order names afterwards
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.label; }

class HeaderClickTest : public TreeTest,
                        public ::testing::WithParamInterface<ClickCase> {};

TEST_P(HeaderClickTest, SortsTheChildrenOfTheRightNode) {
  // Zed (b (q, p), a (s, r)), Amy (d (v, u), c): every level inserted
  // against name order; years and numbers agree with the names, artists
  // have none.
  CatalogueNode* zed = Add(nullptr, U("Zed"));
  CatalogueNode* b = Add(zed, U("b"), U("1991"));
  Add(b, U("q"), U("2"));
  Add(b, U("p"), U("1"));
  CatalogueNode* a = Add(zed, U("a"), U("1990"));
  Add(a, U("s"), U("2"));
  Add(a, U("r"), U("1"));
  CatalogueNode* amy = Add(nullptr, U("Amy"));
  CatalogueNode* d = Add(amy, U("d"), U("1981"));
  Add(d, U("v"), U("2"));
  Add(d, U("u"), U("1"));
  Add(amy, U("c"), U("1980"));

  const ClickCase& c = GetParam();
  // Expansion is set before the click because it helps decide which list is sorted.
  for (const char* name : c.expanded) tree_.SetExpanded(Node(name), true);
  if (c.selected) tree_.Select(Node(c.selected));
  // With nothing selected every list is sorted. A selected artist, expanded or not, and an
  // expanded album sort their own children; a collapsed album or a track sorts the list it stands
  // in. The lists below are sorted as well: with d selected and collapsed, Amy's albums become c,
  // d and d's tracks u, v, while Zed's stay as they are.
  tree_.HeaderClick(c.column);
  // Columns 2 and 3 become the sort column although no node moves. Columns -1 and 4 are refused,
  // so the value stays at the 0 it had from the start.
  EXPECT_EQ(tree_.SortColumn(), c.sort_column);
  EXPECT_EQ(PreOrder().join(QLatin1Char(' ')), U(c.order));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderClickTest,
    ::testing::Values(
        ClickCase{"NothingSelectedSortsAll",
                  nullptr,
                  {},
                  0,
                  0,
                  "Amy c d u v Zed a r s b p q"},
        ClickCase{"ExpandedArtistSortsItsOwn",
                  "Zed",
                  {"Zed"},
                  0,
                  0,
                  "Zed a r s b p q Amy d v u c"},
        ClickCase{"CollapsedArtistSortsItsOwn",
                  "Zed",
                  {},
                  0,
                  0,
                  "Zed a r s b p q Amy d v u c"},
        ClickCase{"CollapsedAlbumSortsSiblings",
                  "d",
                  {"Amy"},
                  0,
                  0,
                  "Zed b q p a s r Amy c d u v"},
        ClickCase{"ExpandedAlbumSortsTracks",
                  "b",
                  {"Zed", "b"},
                  0,
                  0,
                  "Zed b p q a s r Amy d v u c"},
        // A leaf given the expanded state still counts as collapsed.
        ClickCase{"TrackSortsSiblings",
                  "q",
                  {"Zed", "b", "q"},
                  0,
                  0,
                  "Zed b p q a s r Amy d v u c"},
        ClickCase{"YearNothingSelectedArtistsStay",
                  nullptr,
                  {},
                  1,
                  1,
                  "Zed a r s b p q Amy c d u v"},
        ClickCase{"YearCollapsedArtistSortsItsOwn",
                  "Amy",
                  {},
                  1,
                  1,
                  "Zed b q p a s r Amy c d u v"},
        ClickCase{"TimeSortsNothing",
                  nullptr,
                  {},
                  2,
                  2,
                  "Zed b q p a s r Amy d v u c"},
        ClickCase{"GenreSortsNothing",
                  "Zed",
                  {"Zed"},
                  3,
                  3,
                  "Zed b q p a s r Amy d v u c"},
        ClickCase{"NegativeColumnIgnored",
                  nullptr,
                  {},
                  -1,
                  0,
                  "Zed b q p a s r Amy d v u c"},
        ClickCase{"ColumnBeyondHeaderIgnored",
                  nullptr,
                  {},
                  4,
                  0,
                  "Zed b q p a s r Amy d v u c"}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
      return std::string(info.param.label);
    });

// Long enough that an unstable sort would not keep equal nodes by chance.
TEST(SortStabilityTest, EqualNodesKeepTheirOrderInLongLists) {
  for (int column : {kName, kYearNumber}) {
    CatalogueTree tree;
    std::vector<CatalogueNode*> ones, twos;
    for (int i = 0; i < 200; ++i) {
      CatalogueNode* node = tree.InsertNode(nullptr);
      // Of 200 nodes, 67 get a 2 and 133 a 1. The order has to be all the ones and then all the
      // twos, each group as inserted; as text and as numbers the keys compare alike, so both
      // columns share one expectation.
      tree.SetCell(node, column, QString::number(i % 3 == 0 ? 2 : 1));
      (i % 3 == 0 ? twos : ones).push_back(node);
    }
    tree.HeaderClick(column);
    std::vector<CatalogueNode*> order;
    for (CatalogueNode* n = tree.FirstTopLevel(); n; n = tree.NextSibling(n)) {
      order.push_back(n);
    }
    std::vector<CatalogueNode*> expected = ones;
    expected.insert(expected.end(), twos.begin(), twos.end());
    EXPECT_EQ(order, expected) << "column " << column;
  }
}

TEST_F(TreeTest, SortingNeedsAClickOnNameOrYearAgain) {
  Add(nullptr, U("b"), U("2"));
  Add(nullptr, U("a"), U("1"));
  tree_.HeaderClick(2);
  // The click left column 2 as the sort column, which has no ordering, so a direct sort changes
  // nothing either: b stays before a until the click on column 1.
  tree_.SortChildren(nullptr, true);
  EXPECT_EQ(PreOrder(), QStringList({U("b"), U("a")}));
  tree_.HeaderClick(1);
  EXPECT_EQ(tree_.SortColumn(), 1);
  EXPECT_EQ(PreOrder(), QStringList({U("a"), U("b")}));
}

TEST_F(TreeTest, SortIsNotRecursiveWhenNotAsked) {
  CatalogueNode* b = Add(nullptr, U("b"));
  Add(b, U("y"));
  Add(b, U("x"));
  Add(nullptr, U("a"));
  // No header was clicked, so this sorts by the initial column 0. The artists become a, b, while
  // the albums y, x under b wait for the call that names their parent.
  tree_.SortChildren(nullptr, false);
  EXPECT_EQ(PreOrder().join(QLatin1Char(' ')), U("a b y x"));
  tree_.SortChildren(b, false);
  EXPECT_EQ(PreOrder().join(QLatin1Char(' ')), U("a b x y"));
}

TEST_F(TreeTest, SortReadsYearsInTheSystemCodePage) {
  SetCodePageForTesting("windows-1251");
  Add(nullptr, U("b"), U("1999"));
  Add(nullptr, U("a"), U("1985"));
  // The number at the front decides, and the Cyrillic letters after it must not spoil it: 2100
  // goes behind 1999.
  Add(nullptr, U("c"), U("2100 Юг"));
  tree_.HeaderClick(1);
  // The code page is set through a free function and not on the tree, so without a second call the
  // choice made above would outlast this test.
  SetCodePageForTesting(QByteArray());
  EXPECT_EQ(PreOrder(), QStringList({U("a"), U("b"), U("c")}));
}

// --- Delete -------------------------------------------------------------

struct DeleteCase {
  const char* label;
  const char* target;
  bool tidy;          // DeleteNodeAndEmptyParent rather than DeleteNode
  const char* order;  // pre-order names afterwards
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.label; }

class DeleteTest : public TreeTest,
                   public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, RemovesTheSubtreeAndAtMostOneEmptyParent) {
  BuildSample();
  // Gamma has one album with one track and Delta one album with none. Removing g1 empties an
  // album, and removing D1 empties an artist.
  CatalogueNode* gamma = Add(nullptr, U("Gamma"));
  Add(Add(gamma, U("G1")), U("g1"));
  Add(Add(nullptr, U("Delta")), U("D1"));
  const DeleteCase& c = GetParam();

  if (c.tidy) {
    // Looks one level up and no further: deleting g1 takes the emptied G1 with it, but Gamma
    // stays, although it has no albums left. Deleting D1 takes Delta.
    tree_.DeleteNodeAndEmptyParent(Node(c.target));
  } else {
    tree_.DeleteNode(Node(c.target));
  }
  const QStringList order = PreOrder();
  EXPECT_EQ(order.join(QLatin1Char(' ')), U(c.order));
  EXPECT_EQ(tree_.NodeCount(), order.size());
  int top = 0;
  // The rows must run 0, 1, 2 without a gap after the removal, and looking up by row must lead
  // back to the same node.
  for (CatalogueNode* n = tree_.FirstTopLevel(); n; n = tree_.NextSibling(n)) {
    EXPECT_EQ(tree_.IndexInParent(n), top);
    EXPECT_EQ(tree_.ChildAt(nullptr, top), n);
    ++top;
  }
  EXPECT_EQ(tree_.TopLevelCount(), top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    ::testing::Values(
        DeleteCase{"OneOfTwoTracksLeavesAlbum", "t1", true,
                   "Alpha A1 t2 A2 A3 t3 Beta B1 t4 B2 t5 t6 Gamma G1 g1 "
                   "Delta D1"},
        DeleteCase{"OnlyTrackTakesAlbumNotArtist", "g1", true,
                   "Alpha A1 t1 t2 A2 A3 t3 Beta B1 t4 B2 t5 t6 Gamma "
                   "Delta D1"},
        DeleteCase{"OnlyAlbumTakesArtist", "D1", true,
                   "Alpha A1 t1 t2 A2 A3 t3 Beta B1 t4 B2 t5 t6 Gamma G1 g1"},
        DeleteCase{"AlbumWithSiblingsGoesAlone", "A1", true,
                   "Alpha A2 A3 t3 Beta B1 t4 B2 t5 t6 Gamma G1 g1 Delta D1"},
        DeleteCase{"LastTopLevelGoesAlone", "Delta", true,
                   "Alpha A1 t1 t2 A2 A3 t3 Beta B1 t4 B2 t5 t6 Gamma G1 g1"},
        DeleteCase{"TopLevelTakesItsSubtree", "Alpha", true,
                   "Beta B1 t4 B2 t5 t6 Gamma G1 g1 Delta D1"},
        DeleteCase{"PlainDeleteLeavesEmptyAlbum", "g1", false,
                   "Alpha A1 t1 t2 A2 A3 t3 Beta B1 t4 B2 t5 t6 Gamma G1 "
                   "Delta D1"},
        DeleteCase{"MiddleArtist", "Beta", false,
                   "Alpha A1 t1 t2 A2 A3 t3 Gamma G1 g1 Delta D1"}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(TreeTest, AppendTreeMovesEveryNodeOfTheOtherTreeToTheEnd) {
  BuildSample();
  CatalogueTree other;
  CatalogueNode* gamma = other.AddNode(nullptr, {U("Gamma"), {}, {}, {}}, "G");
  CatalogueNode* g1 = other.AddNode(gamma, {U("G1"), {}, {}, {}}, "G1");
  CatalogueNode* t7 = other.AddNode(g1, {U("t7"), {}, {}, {}}, "t7");
  CatalogueNode* delta = other.AddNode(nullptr, {U("Delta"), {}, {}, {}}, "D");
  // Selected on purpose: once its nodes have left, the other tree must not go on pointing at one
  // of them.
  other.Select(t7);

  tree_.AppendTree(other);
  const QStringList moved = {U("Gamma"), U("G1"), U("t7"), U("Delta")};
  EXPECT_EQ(PreOrder(), kSampleOrder + moved);
  // The sample's 13 nodes and the 4 that were appended.
  EXPECT_EQ(tree_.NodeCount(), 17);
  EXPECT_EQ(tree_.TopLevelCount(), 4);
  EXPECT_EQ(tree_.Parent(gamma), nullptr);
  EXPECT_EQ(tree_.IndexInParent(gamma), 2);
  EXPECT_EQ(tree_.ChildAt(nullptr, 3), delta);
  EXPECT_EQ(tree_.LevelOf(t7), NodeLevel::kTrack);
  // Nodes are moved and not copied, so the pointers taken from the other tree stay good and the
  // record's link back to its node still holds.
  EXPECT_EQ(tree_.GetNodeInfo(t7)->Item, t7);
  EXPECT_EQ(tree_.GetNodeInfo(t7)->Text, "t7");
  // The other tree is empty and usable again.
  EXPECT_EQ(other.NodeCount(), 0);
  EXPECT_EQ(other.FirstTopLevel(), nullptr);
  EXPECT_EQ(other.ChildAt(nullptr, 0), nullptr);
  EXPECT_EQ(other.Selected(), nullptr);
  EXPECT_NE(other.InsertNode(nullptr), nullptr);
  EXPECT_EQ(other.NodeCount(), 1);
  // The moved nodes are the tree's own now.
  tree_.DeleteNode(gamma);
  // Gamma, G1 and t7 go, which leaves 17 - 3 = 14 nodes, and Delta moves up from row 3 to row 2.
  EXPECT_EQ(tree_.NodeCount(), 14);
  EXPECT_EQ(tree_.ChildAt(nullptr, 2), delta);
}

TEST_F(TreeTest, ClearIntoLeavesTheTreeEmptyAndTheNodesInTheBin) {
  BuildSample();
  tree_.Select(Node("t5"));
  CatalogueTree bin;
  tree_.ClearInto(bin);
  EXPECT_EQ(tree_.NodeCount(), 0);
  EXPECT_EQ(tree_.FirstTopLevel(), nullptr);
  EXPECT_EQ(tree_.Selected(), nullptr);
  // The nodes are handed over and not freed: all thirteen are counted in the bin while the tree
  // itself already reads as empty.
  EXPECT_EQ(bin.NodeCount(), 13);
  EXPECT_EQ(bin.GetCell(bin.FirstTopLevel(), kName), U("Alpha"));
  // Filling it again starts afresh.
  Add(nullptr, U("Omega"));
  EXPECT_EQ(PreOrder(), QStringList{U("Omega")});
}

// Moved nodes live in the memory the other tree had: it must go with them.
TEST_F(TreeTest, MovedNodesOutliveTheTreeTheyCameFrom) {
  std::vector<CatalogueNode*> tracks;
  {
    auto other = std::make_unique<CatalogueTree>();
    for (int a = 0; a < 50; ++a) {
      CatalogueNode* artist = other->AddNode(
          nullptr, {QStringLiteral("Artist %1").arg(a), {}, {}, {}}, "artist");
      CatalogueNode* album = other->AddNode(
          artist, {QStringLiteral("Album"), QStringLiteral("1999"), {}, {}},
          "album");
      tracks.push_back(
          other->AddNode(album,
                         {QStringLiteral("Track %1").arg(a),
                          QString::number(a),
                          QStringLiteral("4:31"),
                          {}},
                         QByteArray("track ") + QByteArray::number(a)));
    }
    tree_.AppendTree(*other);
  }
  // Fifty artists, each with one album and one track. The tree they were made in is destroyed by
  // now, so each read below goes to memory that had to move along with the nodes.
  ASSERT_EQ(tree_.NodeCount(), 150);
  for (int a = 0; a < 50; ++a) {
    CatalogueNode* track = tracks[a];
    EXPECT_EQ(tree_.GetCell(track, kName), QStringLiteral("Track %1").arg(a));
    EXPECT_EQ(tree_.GetCell(track, kTime), QStringLiteral("4:31"));
    EXPECT_EQ(tree_.GetNodeInfo(track)->Text,
              QByteArray("track ") + QByteArray::number(a));
  }
  tree_.SetCell(tracks[7], kGenre, QStringLiteral("Jazz"));
  // Track 8 is the only one on its album, so both go and the artist stays: 150 - 2 = 148.
  tree_.DeleteNodeAndEmptyParent(tracks[8]);
  EXPECT_EQ(tree_.NodeCount(), 148);
  // And once cleared into a bin, they live as long as the bin.
  auto bin = std::make_unique<CatalogueTree>();
  tree_.ClearInto(*bin);
  EXPECT_EQ(bin->GetCell(tracks[7], kGenre), QStringLiteral("Jazz"));
  EXPECT_EQ(bin->GetNodeInfo(tracks[9])->Text, "track 9");
}

// A node made in one go keeps its text compactly; its record is built when
// first asked for and then stays the same.
TEST_F(TreeTest, RecordOfAnAddedNodeIsBuiltOnceAndKeepsTheFirstName) {
  CatalogueNode* node = tree_.AddNode(nullptr, {U("abba"), {}, {}, {}}, "abba");
  QByteArrayView text;
  ASSERT_TRUE(tree_.NodeText(node, &text));
  EXPECT_EQ(text, "abba");
  const TNodeInfo* info = tree_.GetNodeInfo(node);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Item, node);
  // The same address both times: callers may keep the pointer between calls, as long as the record
  // is not replaced and the node lives.
  EXPECT_EQ(tree_.GetNodeInfo(node), info);
  // A later spelling changes cell 0 only.
  tree_.SetCell(node, kName, U("ABBA"));
  EXPECT_EQ(tree_.GetCell(node, kName), U("ABBA"));
  EXPECT_EQ(tree_.GetNodeInfo(node)->Text, "abba");
  // The view is fetched again rather than reused, because it does not own the bytes it points at.
  ASSERT_TRUE(tree_.NodeText(node, &text));
  EXPECT_EQ(text, "abba");
  // A record given replaces it; none leaves the node without.
  auto given = std::make_unique<TNodeInfo>();
  given->Text = "given";
  given->Item = node;
  tree_.SetNodeInfo(node, std::move(given));
  ASSERT_TRUE(tree_.NodeText(node, &text));
  EXPECT_EQ(text, "given");
  // Taking the record away takes the compact text with it. It is not built again from the cells,
  // so NodeText reports failure from here on.
  tree_.SetNodeInfo(node, nullptr);
  EXPECT_EQ(tree_.GetNodeInfo(node), nullptr);
  EXPECT_FALSE(tree_.NodeText(node, &text));
  EXPECT_FALSE(tree_.NodeText(nullptr, &text));
}

// The cells share one piece of memory: setting one keeps the others.
class SetCellTest : public TreeTest,
                    public ::testing::WithParamInterface<int> {};

TEST_P(SetCellTest, SettingOneCellKeepsTheOthersAndTheText) {
  const int column = GetParam();
  const NodeCells cells = {U("Name"), U("1976"), U("33:00"), U("rock")};
  CatalogueNode* node = tree_.AddNode(nullptr, cells, "Name");
  const QString longer = U("a much longer text than before, \xc3\xa9");
  // One node goes through all three texts: its cell grows, becomes empty and fills again, and
  // after each step the other cells must read as before.
  for (const QString& text : {longer, QString(), U("x")}) {
    tree_.SetCell(node, column, text);
    for (int c = 0; c < kColumnCount; ++c) {
      EXPECT_EQ(tree_.GetCell(node, c), c == column ? text : cells[c])
          << column << " " << c;
      EXPECT_EQ(tree_.CellView(node, c), tree_.GetCell(node, c));
    }
  }
  // Also for column 0: the record keeps the text given to AddNode, whatever the name cell says by
  // now.
  EXPECT_EQ(tree_.GetNodeInfo(node)->Text, "Name");
}

// The end of the range is excluded, so this runs for columns 0 to 3.
INSTANTIATE_TEST_SUITE_P(Columns, SetCellTest, ::testing::Range(0, 4));

TEST_F(TreeTest, DeletingNullChangesNothing) {
  BuildSample();
  tree_.DeleteNode(nullptr);
  tree_.DeleteNodeAndEmptyParent(nullptr);
  EXPECT_EQ(PreOrder(), kSampleOrder);
}

struct SelectionCase {
  const char* label;
  const char* selected;
  const char* deleted;
  bool tidy;
  bool cleared;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.label; }

class SelectionTest : public TreeTest,
                      public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, SelectionGoesOnlyWithItsNode) {
  BuildSample();
  const SelectionCase& c = GetParam();
  tree_.Select(Node(c.selected));
  if (c.tidy) {
    tree_.DeleteNodeAndEmptyParent(Node(c.deleted));
  } else {
    tree_.DeleteNode(Node(c.deleted));
  }
  // A selection left behind would point at a deleted node. It must go when the node itself, its
  // album or its artist is deleted, and stay when a sibling, a child or another artist goes.
  EXPECT_EQ(tree_.Selected(), c.cleared ? nullptr : Node(c.selected));
}

// The two tidy cases differ in what is left: B2 still has t6 after t5 goes and stays selected,
// while B1 loses its only track, is removed with it and takes the selection along.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    ::testing::Values(
        SelectionCase{"SelectedItself", "t1", "t1", false, true},
        SelectionCase{"ItsAlbum", "t1", "A1", false, true},
        SelectionCase{"ItsArtist", "t1", "Alpha", false, true},
        SelectionCase{"Sibling", "t1", "t2", false, false},
        SelectionCase{"OtherArtist", "A1", "Beta", false, false},
        SelectionCase{"ParentStaysWhenNotEmpty", "B2", "t5", true, false},
        SelectionCase{"EmptiedParentGoes", "B1", "t4", true, true},
        SelectionCase{"ChildOfSelected", "A1", "t1", false, false}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(TreeTest, ClearAllEmptiesTreeAndSelection) {
  BuildSample();
  tree_.Select(Node("t3"));
  tree_.ClearAll();
  EXPECT_EQ(tree_.NodeCount(), 0);
  EXPECT_EQ(tree_.TopLevelCount(), 0);
  EXPECT_EQ(tree_.FirstTopLevel(), nullptr);
  EXPECT_EQ(tree_.Selected(), nullptr);
  EXPECT_EQ(tree_.CountAlbums(), 0);
  // The tree is usable again afterwards.
  CatalogueNode* again = tree_.InsertNode(nullptr);
  EXPECT_EQ(tree_.IndexInParent(again), 0);
  EXPECT_EQ(tree_.NodeCount(), 1);
  EXPECT_FALSE(tree_.IsExpanded(again));
}

TEST_F(TreeTest, ExpandedStateNeedsChildren) {
  CatalogueNode* artist = Add(nullptr, U("Artist"));
  tree_.ToggleExpanded(artist);  // a leaf: nothing to expand
  Add(artist, U("Album"));
  // The toggle on the childless artist left no trace, or the artist would turn out expanded now
  // that it has an album.
  EXPECT_FALSE(tree_.IsExpanded(artist));
  tree_.ToggleExpanded(artist);
  EXPECT_TRUE(tree_.IsExpanded(artist));
  tree_.ToggleExpanded(artist);
  EXPECT_FALSE(tree_.IsExpanded(artist));

  // Unlike the toggle, a state set directly is remembered. Without children the node reads as
  // collapsed, but the mark survives the deletion, so the artist is expanded again once Album 2
  // arrives.
  tree_.SetExpanded(artist, true);
  tree_.DeleteNode(tree_.FirstChild(artist));
  EXPECT_FALSE(tree_.IsExpanded(artist));
  Add(artist, U("Album 2"));
  EXPECT_TRUE(tree_.IsExpanded(artist));

  tree_.ToggleExpanded(nullptr);
  tree_.SetExpanded(nullptr, true);
  EXPECT_FALSE(tree_.IsExpanded(nullptr));
}

// --- Observer -----------------------------------------------------------

// Records every call with what the tree showed at that moment.
class RecordingObserver : public CatalogueObserver {
 public:
  // Keeps a reference, and each callback reads the tree through it, so the tree has to be alive
  // whenever an event arrives.
  explicit RecordingObserver(const CatalogueTree& tree) : tree_(tree) {}

  void NodeAboutToBeInserted(CatalogueNode* parent) override {
    // Nodes are added at the end, so the child count before the insertion is the row the new node
    // will take.
    Log("about-insert", parent, ChildCountOf(parent));
  }
  void NodeInserted(CatalogueNode* node) override {
    Log("inserted", node, tree_.IndexInParent(node));
  }
  void NodeAboutToBeRemoved(CatalogueNode* node) override {
    Log("about-remove", node, tree_.IndexInParent(node));
  }
  // The parent is all that is passed, as the node itself is gone by now; null means that an artist
  // was removed.
  void NodeRemoved(CatalogueNode* parent) override {
    Log("removed", parent, ChildCountOf(parent));
  }
  void CellChanged(CatalogueNode* node, int column) override {
    Log("cell", node, column);
  }
  void AboutToBeCleared() override { Log("about-clear", nullptr, 0); }
  void Cleared() override { Log("cleared", nullptr, 0); }
  // Logs the first child's number before the sort, and the call that follows logs it afterwards,
  // so a pair of events shows on which side of the change each one came.
  void ChildrenAboutToBeReordered(CatalogueNode* parent) override {
    Log("about-reorder", parent, FirstName(parent));
  }
  void ChildrenReordered(CatalogueNode* parent) override {
    Log("reordered", parent, FirstName(parent));
  }

  struct Event {
    std::string what;
    CatalogueNode* node;
    int value;  // row, child count, column or first child's cell 1
    int nodes;  // NodeCount at the time
    // Compares all four fields, so an event with the right node but sent too early or too late
    // fails through its counts.
    bool operator==(const Event&) const = default;
  };
  friend void PrintTo(const Event& e, std::ostream* os) {
    *os << e.what << "(" << e.node << ", " << e.value << ", " << e.nodes << ")";
  }

  std::vector<Event> events;

 private:
  // ChildCount gives 0 for null, hence the separate call for the artists.
  int ChildCountOf(CatalogueNode* parent) const {
    return parent ? tree_.ChildCount(parent) : tree_.TopLevelCount();
  }
  // Cell 1 of the first child, as a number: shows the order seen.
  int FirstName(CatalogueNode* parent) const {
    CatalogueNode* first =
        parent ? tree_.FirstChild(parent) : tree_.FirstTopLevel();
    // A parent without children leads to a null node, whose cell is empty and so reads as 0.
    return tree_.GetCell(first, kYearNumber).toInt();
  }
  void Log(const char* what, CatalogueNode* node, int value) {
    events.push_back({what, node, value, tree_.NodeCount()});
  }

  const CatalogueTree& tree_;
};

using Event = RecordingObserver::Event;

TEST(ObserverTest, InsertAndCellChangesAreAnnouncedAroundTheChange) {
  CatalogueTree tree;
  RecordingObserver observer(tree);
  tree.SetObserver(&observer);

  CatalogueNode* artist = tree.InsertNode(nullptr);
  CatalogueNode* album = tree.InsertNode(artist);
  CatalogueNode* second = tree.InsertNode(artist);
  tree.SetCell(second, kGenre, QStringLiteral("Rock"));
  tree.SetCell(second, kColumnCount, QStringLiteral("ignored"));
  tree.SetCell(nullptr, kName, QStringLiteral("ignored"));
  // The inner call adds a track and is announced. The outer one is refused for being below a track
  // and must send nothing, not even the notice before an insertion.
  EXPECT_EQ(tree.InsertNode(tree.InsertNode(album)), nullptr);

  CatalogueNode* track = tree.FirstChild(album);
  // The counts show the timing: the second album is announced with row 1 and 2 nodes before it
  // exists, and with 3 nodes afterwards. The cell set in a column out of range and the one set on
  // null leave no event.
  const std::vector<Event> expected = {
      {"about-insert", nullptr, 0, 0}, {"inserted", artist, 0, 1},
      {"about-insert", artist, 0, 1},  {"inserted", album, 0, 2},
      {"about-insert", artist, 1, 2},  {"inserted", second, 1, 3},
      {"cell", second, kGenre, 3},     {"about-insert", album, 0, 3},
      {"inserted", track, 0, 4}};
  EXPECT_EQ(observer.events, expected);
}

TEST(ObserverTest, AppendedTreeIsAnnouncedNodeByTopLevelNodeWithItsSubtree) {
  CatalogueTree tree;
  CatalogueTree other;
  CatalogueNode* first = other.AddNode(nullptr, {}, {});
  other.AddNode(other.AddNode(first, {}, {}), {}, {});
  CatalogueNode* second = other.AddNode(nullptr, {}, {});
  RecordingObserver observer(tree);
  tree.SetObserver(&observer);
  tree.AppendTree(other);
  // The first artist is reported with 3 nodes in the tree, so its album and track are already in
  // place and get no events of their own. An observer has to read the subtree of the announced
  // node itself.
  const std::vector<Event> expected = {{"about-insert", nullptr, 0, 0},
                                       {"inserted", first, 0, 3},
                                       {"about-insert", nullptr, 1, 3},
                                       {"inserted", second, 1, 4}};
  EXPECT_EQ(observer.events, expected);
}

TEST(ObserverTest, ClearIntoIsAnnouncedAsOneClear) {
  CatalogueTree tree;
  tree.AddNode(tree.AddNode(nullptr, {}, {}), {}, {});
  RecordingObserver observer(tree);
  tree.SetObserver(&observer);
  CatalogueTree bin;
  tree.ClearInto(bin);
  // One pair for the whole tree: the first call still sees both nodes, the second sees none, and
  // no removal of single nodes is reported.
  const std::vector<Event> expected = {{"about-clear", nullptr, 0, 2},
                                       {"cleared", nullptr, 0, 0}};
  EXPECT_EQ(observer.events, expected);
}

// A node added whole is announced once, with its cells and record in place
// when the observer hears of it.
TEST(ObserverTest, AddedNodeIsAnnouncedOnceComplete) {
  CatalogueTree tree;
  struct Seen : CatalogueObserver {
    CatalogueTree* tree = nullptr;
    QStringList names;
    QByteArrayList texts;
    int cells = 0;
    void NodeInserted(CatalogueNode* node) override {
      // Read inside the callback, so this fails if the cells were filled in only after the
      // announcement.
      names << tree->GetCell(node, kName) + u'|' + tree->GetCell(node, kGenre);
      texts << tree->GetNodeInfo(node)->Text;
      EXPECT_EQ(tree->GetNodeInfo(node)->Item, node);
    }
    void NodeAboutToBeRemoved(CatalogueNode*) override {}
    void CellChanged(CatalogueNode*, int) override { ++cells; }
    void Cleared() override {}
    void ChildrenReordered(CatalogueNode*) override {}
  } seen;
  seen.tree = &tree;
  tree.SetObserver(&seen);
  CatalogueNode* artist =
      tree.AddNode(nullptr, {QStringLiteral("Pluto")}, "pluto");
  CatalogueNode* album = tree.AddNode(
      artist, {QStringLiteral("Disc"), {}, {}, QStringLiteral("rock")}, "disc");
  CatalogueNode* track = tree.AddNode(album, {QStringLiteral("Song")}, "song");
  EXPECT_EQ(tree.AddNode(track, {QStringLiteral("below a track")}, "x"),
            nullptr);
  // The observer is declared after the tree and is therefore destroyed first; detaching it leaves
  // the tree no pointer to it.
  tree.SetObserver(nullptr);
  EXPECT_EQ(seen.names,
            (QStringList{QStringLiteral("Pluto|"), QStringLiteral("Disc|rock"),
                         QStringLiteral("Song|")}));
  EXPECT_EQ(seen.texts, (QByteArrayList{"pluto", "disc", "song"}));
  // Cells given to AddNode are part of the insertion, so no cell change is reported for them.
  EXPECT_EQ(seen.cells, 0);
  EXPECT_EQ(tree.NodeCount(), 3);
}

TEST(ObserverTest, RemovalIsAnnouncedOncePerSubtreeWhileItIsIntact) {
  CatalogueTree tree;
  CatalogueNode* artist = tree.InsertNode(nullptr);
  CatalogueNode* first = tree.InsertNode(artist);
  CatalogueNode* album = tree.InsertNode(artist);
  CatalogueNode* track = tree.InsertNode(album);
  tree.InsertNode(album);
  CatalogueNode* other = tree.InsertNode(nullptr);
  RecordingObserver observer(tree);
  tree.SetObserver(&observer);

  tree.DeleteNode(album);
  // The first event sees the album in row 1 and all 6 nodes. The second sees the artist with one
  // child and 3 nodes, as the album took its two tracks along without events for them.
  EXPECT_EQ(observer.events, (std::vector<Event>{{"about-remove", album, 1, 6},
                                                 {"removed", artist, 1, 3}}));

  observer.events.clear();
  tree.DeleteNodeAndEmptyParent(first);
  // Two removals, each announced as its own pair, the child before the emptied parent. The last
  // event has a null parent and the one artist that remains.
  EXPECT_EQ(observer.events, (std::vector<Event>{{"about-remove", first, 0, 3},
                                                 {"removed", artist, 0, 2},
                                                 {"about-remove", artist, 0, 2},
                                                 {"removed", nullptr, 1, 1}}));

  observer.events.clear();
  tree.ClearAll();
  EXPECT_EQ(observer.events, (std::vector<Event>{{"about-clear", nullptr, 0, 1},
                                                 {"cleared", nullptr, 0, 0}}));
  (void)track;
  (void)other;
}

TEST(ObserverTest, ReorderIsAnnouncedOnlyWhereTheOrderChanged) {
  CatalogueTree tree;
  auto add = [&tree](CatalogueNode* parent, int number) {
    CatalogueNode* node = tree.InsertNode(parent);
    tree.SetCell(node, kYearNumber, QString::number(number));
    return node;
  };
  CatalogueNode* artist = add(nullptr, 0);
  CatalogueNode* in_order = add(artist, 1);
  add(in_order, 1);
  add(in_order, 2);
  CatalogueNode* reversed = add(artist, 2);
  add(reversed, 9);
  add(reversed, 8);
  add(nullptr, 0);
  RecordingObserver observer(tree);
  tree.SetObserver(&observer);

  tree.HeaderClick(kYearNumber);
  // Eight nodes are in the tree, and only the tracks 9, 8 change places: the first child's number
  // reads 9 before and 8 after. The other lists were in order already and stay silent.
  EXPECT_EQ(observer.events,
            (std::vector<Event>{{"about-reorder", reversed, 9, 8},
                                {"reordered", reversed, 8, 8}}));

  observer.events.clear();
  tree.HeaderClick(kYearNumber);
  tree.HeaderClick(kTime);
  // The second click finds every list sorted, and the time column sorts nothing, so neither has
  // anything to tell.
  EXPECT_TRUE(observer.events.empty());

  tree.SetObserver(nullptr);
  tree.InsertNode(nullptr);
  tree.ClearAll();
  EXPECT_TRUE(observer.events.empty());
}

TEST(ObserverTest, DestroyingTheTreeTellsNothing) {
  auto tree = std::make_unique<CatalogueTree>();
  RecordingObserver observer(*tree);
  tree->InsertNode(tree->InsertNode(nullptr));
  tree->SetObserver(&observer);
  // Unlike ClearAll, the destructor sends no clear events; an observer called now would read a
  // tree that is being taken apart.
  tree.reset();
  EXPECT_TRUE(observer.events.empty());
}

// --- Large trees and the row cache --------------------------------------

constexpr int kMany = 100000;

TEST(LargeTreeTest, HundredThousandSiblingsGoWithoutCrash) {
  CatalogueTree tree;
  CatalogueNode* artist = tree.InsertNode(nullptr);
  CatalogueNode* album = tree.InsertNode(artist);
  for (int i = 0; i < kMany; ++i) tree.InsertNode(album);
  for (int i = 0; i < kMany; ++i) tree.InsertNode(artist);
  EXPECT_EQ(tree.ChildCount(album), kMany);
  // The artist has the first album and another 100,000 after it, so the last row is exactly kMany.
  EXPECT_EQ(tree.IndexInParent(tree.ChildAt(artist, kMany)), kMany);
  EXPECT_EQ(tree.CountAlbums(), kMany + 1);
  // Takes 200,002 nodes in one call. A release that called itself once for each sibling would go
  // 100,000 calls deep and could run out of stack.
  tree.DeleteNode(artist);
  EXPECT_EQ(tree.NodeCount(), 0);

  for (int i = 0; i < kMany; ++i) tree.InsertNode(tree.InsertNode(nullptr));
  EXPECT_EQ(tree.NodeCount(), 2 * kMany);
  tree.ClearAll();
  EXPECT_EQ(tree.NodeCount(), 0);

  // Left for the destructor.
  for (int i = 0; i < kMany; ++i) tree.InsertNode(nullptr);
}

TEST(LargeTreeTest, DeletingFromTheFrontKeepsRowsRight) {
  CatalogueTree tree;
  for (int i = 0; i < kMany; ++i) tree.InsertNode(nullptr);
  // A view asks for the row of each node before it goes.
  for (int i = 0; i < kMany - 1; ++i) {
    // The worst case for rows, as each deletion shifts all those behind it. Renumbering them every
    // time would add up to about five billion steps over the loop.
    CatalogueNode* first = tree.FirstTopLevel();
    ASSERT_EQ(tree.IndexInParent(first), 0);
    tree.DeleteNode(first);
  }
  EXPECT_EQ(tree.IndexInParent(tree.FirstTopLevel()), 0);
  EXPECT_EQ(tree.ChildAt(nullptr, 0), tree.FirstTopLevel());
}

// Random appends, deletions, sorts and lookups checked against a vector.
TEST(RowCacheTest, MatchesAPlainListUnderRandomChanges) {
  CatalogueTree tree;
  std::vector<CatalogueNode*> model;
  std::mt19937 random(20240601);
  auto pick = [&random](size_t size) {
    // The size must not be zero, as size - 1 would wrap round to the largest value. The test for
    // an empty model below sends such a step to the insertion instead.
    return std::uniform_int_distribution<size_t>(0, size - 1)(random);
  };
  for (int step = 0; step < 20000; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 99)(random);
    // Of 100 steps about 35 append, 20 delete, 20 ask for a row, 23 ask for a node by row and 2
    // sort. Appends outweigh deletions, so the list grows, and lookups fall between changes of
    // every kind.
    if (op < 35 || model.empty()) {
      CatalogueNode* node = tree.InsertNode(nullptr);
      tree.SetCell(node, kName, QString::number(random() % 1000));
      model.push_back(node);
    } else if (op < 55) {
      const size_t i = pick(model.size());
      tree.DeleteNode(model[i]);
      model.erase(model.begin() + i);
    } else if (op < 75) {
      const size_t i = pick(model.size());
      ASSERT_EQ(tree.IndexInParent(model[i]), static_cast<int>(i)) << step;
    } else if (op < 98) {
      const size_t i = pick(model.size());
      ASSERT_EQ(tree.ChildAt(nullptr, static_cast<int>(i)), model[i]) << step;
    } else {
      tree.HeaderClick(kName);
      // With 1000 possible names ties are common in a long list, so the model needs a stable sort
      // to match the tree. Names compare as text on both sides, so "10" comes before "9".
      std::stable_sort(model.begin(), model.end(),
                       [&tree](CatalogueNode* a, CatalogueNode* b) {
                         return tree.GetCell(a, kName) < tree.GetCell(b, kName);
                       });
    }
    ASSERT_EQ(tree.TopLevelCount(), static_cast<int>(model.size()));
  }
  std::vector<CatalogueNode*> walked;
  for (CatalogueNode* n = tree.FirstTopLevel(); n; n = tree.NextSibling(n)) {
    walked.push_back(n);
  }
  EXPECT_EQ(walked, model);
  // Asks for the rows from the last to the first, so the answers cannot rest on a forward walk.
  for (int i = static_cast<int>(model.size()) - 1; i >= 0; --i) {
    EXPECT_EQ(tree.IndexInParent(model[i]), i);
  }
}

// A cleared tree takes new nodes as a fresh one does.
TEST_F(TreeTest, NodesAfterAClearStartEmpty) {
  BuildSample();
  // The sample leaves Alpha with cells, a record, children and this mark, so anything carried over
  // into a node that reuses its place would show below.
  tree_.SetExpanded(Node("Alpha"), true);
  tree_.ClearAll();
  CatalogueNode* fresh = tree_.InsertNode(nullptr);
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(tree_.GetCell(fresh, column), QString()) << column;
  }
  EXPECT_EQ(tree_.GetNodeInfo(fresh), nullptr);
  EXPECT_EQ(tree_.FirstChild(fresh), nullptr);
  EXPECT_EQ(tree_.ChildCount(fresh), 0);
  EXPECT_FALSE(tree_.IsExpanded(fresh));
  EXPECT_EQ(tree_.NodeCount(), 1);
}

}  // namespace
}  // namespace albumhound

/*
 * Checks that a CatalogueTree and a QTreeView agree on the selected node and the expanded ones
 * when CatalogueViewSync joins them. Clicks, keys and expansions in the view reach the tree
 * without further calls, while the tests pass on a selection or expansion made in the tree by
 * calling ShowSelected or ShowExpanded. Deletions, sorts, clears and batches arrive through the
 * model's signals, and the selection must come through them the same on both sides.
 */
#include "app/view/catalogue_view_sync.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "app/view/catalogue_model.h"
#include "catalogue/catalogue_file.h"

namespace albumhound {
namespace {

class CatalogueViewSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 30 artists alone need more height than the 160 pixels of the view, so scrolling matters
    // even with everything collapsed.
    for (int a = 0; a < 30; ++a) {
      CatalogueNode* artist = Add(nullptr, QStringLiteral("Artist %1").arg(a));
      for (int b = 0; b < 2; ++b) {
        CatalogueNode* album = Add(artist, QStringLiteral("Album %1").arg(b));
        for (int t = 0; t < 3; ++t)
          Add(album, QStringLiteral("Track %1").arg(t));
      }
    }
    // Setting a model gives the view a new selection model, so this comes before the sync object
    // is built on the view.
    view_.setModel(&model_);
    view_.setSelectionMode(QAbstractItemView::SingleSelection);
    sync_ = new CatalogueViewSync(&view_, &model_);
    QObject::connect(sync_, &CatalogueViewSync::SelectionChanged,
                     [this] { ++selection_changes_; });
    view_.resize(240, 160);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  }

  CatalogueNode* Add(CatalogueNode* parent, const QString& name) {
    return tree_.AddNode(parent, {name, {}, {}, {}}, name.toLatin1());
  }
  // An index of -1 stops at the level above. Nodes are found by their present position, so after a
  // sort the same numbers can give another node.
  CatalogueNode* Node(int artist, int album = -1, int track = -1) {
    CatalogueNode* node = tree_.ChildAt(nullptr, artist);
    if (album >= 0) node = tree_.ChildAt(node, album);
    if (track >= 0) node = tree_.ChildAt(node, track);
    return node;
  }
  // Null stands for no selected row and for more than one.
  CatalogueNode* ViewSelected() {
    const QModelIndexList rows = view_.selectionModel()->selectedRows();
    return rows.size() == 1 ? model_.NodeAt(rows[0]) : nullptr;
  }

  // Destroyed in reverse order: the view goes before the model it shows, and the model before the
  // tree.
  CatalogueTree tree_;
  CatalogueModel model_{tree_};
  QTreeView view_;
  CatalogueViewSync* sync_ = nullptr;
  int selection_changes_ = 0;
};

TEST_F(CatalogueViewSyncTest, TheUsersChangesReachTheTree) {
  CatalogueNode* artist = Node(3);
  view_.expand(model_.IndexOf(artist));
  EXPECT_TRUE(tree_.IsExpanded(artist));
  view_.collapse(model_.IndexOf(artist));
  EXPECT_FALSE(tree_.IsExpanded(artist));

  // A tap on a row selects its node.
  const QRect row = view_.visualRect(model_.IndexOf(Node(2)));
  // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
  // the view.
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(tree_.Selected(), Node(2));
  EXPECT_EQ(selection_changes_, 1);
  // The keys that move the selection do so in the tree too.
  QTest::keyClick(&view_, Qt::Key_Down);
  EXPECT_EQ(tree_.Selected(), Node(3));
  EXPECT_EQ(selection_changes_, 2);
}

TEST_F(CatalogueViewSyncTest, TheTreesChangesReachTheView) {
  // A find selects a deep track and wants it as the first visible row.
  CatalogueNode* track = Node(20, 1, 2);
  // Both ancestors are still collapsed, so showing the track has to open artist 20 and its second
  // album first.
  tree_.Select(track);
  sync_->ShowSelected(QAbstractItemView::PositionAtTop);
  EXPECT_EQ(ViewSelected(), track);
  EXPECT_EQ(model_.NodeAt(view_.currentIndex()), track);
  EXPECT_EQ(model_.NodeAt(view_.indexAt(QPoint(5, 2))), track);
  // Opened on the way, in both.
  EXPECT_TRUE(view_.isExpanded(model_.IndexOf(Node(20, 1))));
  EXPECT_TRUE(tree_.IsExpanded(Node(20, 1)));
  EXPECT_TRUE(tree_.IsExpanded(Node(20)));
  // The selection made in the tree counts once; setting it in the view must not come back as a
  // second change.
  EXPECT_EQ(selection_changes_, 1);

  // A double tap toggles in the tree; the view follows.
  CatalogueNode* album = Node(20, 1);
  tree_.ToggleExpanded(album);
  sync_->ShowExpanded(album);
  EXPECT_FALSE(view_.isExpanded(model_.IndexOf(album)));
  tree_.ToggleExpanded(album);
  sync_->ShowExpanded(album);
  EXPECT_TRUE(view_.isExpanded(model_.IndexOf(album)));

  tree_.Select(nullptr);
  sync_->ShowSelected();
  EXPECT_EQ(ViewSelected(), nullptr);
}

TEST_F(CatalogueViewSyncTest, DeletingTheSelectedNodeLeavesNoneInEither) {
  CatalogueNode* album = Node(5, 0);
  tree_.Select(album);
  sync_->ShowSelected();
  // In single selection mode Qt's view moves to a neighbouring row when its current one is
  // removed. That neighbour must not remain selected in the view or reach the tree.
  tree_.DeleteNodeAndEmptyParent(album);
  EXPECT_EQ(tree_.Selected(), nullptr);
  EXPECT_EQ(ViewSelected(), nullptr);
  // A selected node keeps its selection when a sort moves it.
  CatalogueNode* moved = Node(7, 0);
  tree_.SetCell(moved, kName, QStringLiteral("Z"));
  tree_.Select(moved);
  sync_->ShowSelected();
  tree_.HeaderClick(kName);  // the albums of artist 7: Album 1, Z
  // Confirms that the sort really moved the node from row 0 to row 1; otherwise the checks below
  // would prove nothing.
  ASSERT_EQ(Node(7, 1), moved);
  EXPECT_EQ(ViewSelected(), moved);
  EXPECT_EQ(view_.currentIndex().row(), 1);
  EXPECT_EQ(tree_.Selected(), moved);
  tree_.ClearAll();
  EXPECT_EQ(tree_.Selected(), nullptr);
  EXPECT_EQ(ViewSelected(), nullptr);
}

TEST_F(CatalogueViewSyncTest, AnOpenInABatchKeepsWhatTheUserSees) {
  CatalogueNode* artist = Node(10);
  view_.expand(model_.IndexOf(artist));
  tree_.Select(Node(10, 1));
  sync_->ShowSelected(QAbstractItemView::PositionAtTop);
  // The view lays out and scrolls with a delay, so the position is read only after the pending
  // events.
  QCoreApplication::processEvents();
  const int scrolled = view_.verticalScrollBar()->value();
  // From a position of 0 the final comparison could not show that the scroll position was kept.
  ASSERT_GT(scrolled, 0);
  QByteArray text = "28591\r\n";
  for (int a = 0; a < 50; ++a) {
    text += "0\r\nNew\r\n\r\n\r\n\r\n1\r\nAlbum\r\n2001\r\n\r\n\r\n";
  }
  {
    CatalogueModel::Batch batch(model_);
    AddCatalogueText(tree_, text);
  }
  QCoreApplication::processEvents();
  // The 30 artists of the fixture and the 50 appended ones; they come after artist 10, so the rows
  // in sight need not move.
  EXPECT_EQ(model_.rowCount(), 80);
  EXPECT_EQ(ViewSelected(), Node(10, 1));
  EXPECT_EQ(tree_.Selected(), Node(10, 1));
  EXPECT_TRUE(view_.isExpanded(model_.IndexOf(artist)));
  EXPECT_EQ(view_.verticalScrollBar()->value(), scrolled);
}

}  // namespace
}  // namespace albumhound

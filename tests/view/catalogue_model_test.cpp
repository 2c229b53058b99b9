/*
 * Drives a CatalogueTree through additions, edits, deletions, sorts and clears, and checks that a
 * CatalogueModel over it shows the same rows and announces the changes with the fitting Qt
 * signals. The tests mostly change the tree directly; the model passes the change on, Recorder
 * logs it as a short text, and Qt's own model tester checks the signals for consistency.
 * ExpectMirrors then compares model and tree node by node. Several tests put changes inside a
 * batch, where appended top-level nodes and reorders are held until the batch ends, so their
 * expected events come after its closing brace. The last test repeats all this with random changes
 * and a live view.
 */
#include "app/view/catalogue_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QRandomGenerator>
#include <QStringList>
#include <QTreeView>
#include <memory>

#include "catalogue/catalogue_file.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The number lands in the second cell, kYearNumber, whether it is an album's year or a track's
// number; the time and genre cells stay empty.
CatalogueNode* Add(CatalogueTree& tree, CatalogueNode* parent,
                   const QString& name, const QString& number = {}) {
  return tree.AddNode(parent, NodeCells{name, number, {}, {}}, name.toLatin1());
}

// Every signal of the model that tells of a change, as short texts naming
// the parent by its cell 0.
class Recorder {
 public:
  // The lambdas are connected without a context object, so the connections last as long as the
  // model. The recorder therefore has to stay alive while the model can still emit.
  explicit Recorder(CatalogueModel& model) : model_(model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex& parent, int first, int last) {
                       Log("insert", parent, first, last);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex& parent, int first, int last) {
                       Log("remove", parent, first, last);
                     });
    // The text holds the parent, the row range and the first column: "data B2 1-1 2" is column 2
    // of the second row below B2. The last column is not logged.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& from, const QModelIndex& to) {
                       events.append(QStringLiteral("data %1 %2-%3 %4")
                                         .arg(Name(from.parent()))
                                         .arg(from.row())
                                         .arg(to.row())
                                         .arg(from.column()));
                     });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged,
                     [this] { events.append(QStringLiteral("layout")); });
    QObject::connect(&model, &QAbstractItemModel::modelReset,
                     [this] { events.append(QStringLiteral("reset")); });
  }

  QStringList events;

 private:
  // Looked up at the moment of the signal, so the text carries the name the parent has then, even
  // if a later step renames or deletes it.
  QString Name(const QModelIndex& index) const {
    return index.isValid() ? model_.data(index).toString()
                           : QStringLiteral("root");
  }
  void Log(const char* what, const QModelIndex& parent, int first, int last) {
    events.append(QStringLiteral("%1 %2 %3-%4")
                      .arg(QLatin1String(what), Name(parent))
                      .arg(first)
                      .arg(last));
  }
  CatalogueModel& model_;
};

// The model shows exactly the tree: rows, nodes, cells, parents.
void ExpectMirrors(const CatalogueModel& model, const CatalogueTree& tree,
                   const QModelIndex& parent = QModelIndex()) {
  // An invalid parent gives a null node. ChildAt takes null as the top level, but the count of
  // that level comes from TopLevelCount.
  CatalogueNode* node = model.NodeAt(parent);
  const int rows =
      parent.isValid() ? tree.ChildCount(node) : tree.TopLevelCount();
  // Checked before the loop, so that each row asked for below exists on both sides. A failed
  // assertion leaves only this call of the recursion; the callers go on with their next rows.
  ASSERT_EQ(model.rowCount(parent), rows);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    ASSERT_EQ(model.NodeAt(child), tree.ChildAt(node, row));
    // The way back up must give the very index that led down, or views would lose their place in
    // the hierarchy.
    ASSERT_EQ(model.parent(child), parent);
    for (int column = 0; column < kColumnCount; ++column) {
      ASSERT_EQ(model.index(row, column, parent).data().toString(),
                tree.GetCell(model.NodeAt(child), column));
    }
    ExpectMirrors(model, tree, child);
  }
}

// Starts each test with an empty tree already watched by model, tester and recorder, and ends it
// with a full comparison, so a test has to check only its own events and indexes.
class CatalogueModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = std::make_unique<CatalogueModel>(tree_);
    // In Fatal mode a breach of the model rules aborts the test program at the signal that caused
    // it, rather than showing up later as a wrong row.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model_.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    recorder_ = std::make_unique<Recorder>(*model_);
  }
  void TearDown() override {
    tester_.reset();
    ExpectMirrors(*model_, tree_);
  }

  // Two artists: Beta (albums B2 of 1999 with tracks t2, t10, t1, and B1 of
  // 1980 with track x), Alpha (album A1 with track a).
  void Fill() {
    // The order of insertion fixes the rows the tests count on: Beta 0 and Alpha 1, B2 0 and B1 1,
    // t2 0, t10 1 and t1 2. None of these lists is sorted by name, so a sort by name has to move
    // rows at three levels.
    beta_ = Add(tree_, nullptr, QStringLiteral("Beta"));
    b2_ = Add(tree_, beta_, QStringLiteral("B2"), QStringLiteral("1999"));
    t2_ = Add(tree_, b2_, QStringLiteral("t2"), QStringLiteral("2"));
    t10_ = Add(tree_, b2_, QStringLiteral("t10"), QStringLiteral("10"));
    t1_ = Add(tree_, b2_, QStringLiteral("t1"), QStringLiteral("1"));
    b1_ = Add(tree_, beta_, QStringLiteral("B1"), QStringLiteral("1980"));
    Add(tree_, b1_, QStringLiteral("x"));
    alpha_ = Add(tree_, nullptr, QStringLiteral("Alpha"));
    a1_ = Add(tree_, alpha_, QStringLiteral("A1"));
    Add(tree_, a1_, QStringLiteral("a"));
    // The insertions above are logged too; dropping them lets a test list only the events it
    // causes.
    recorder_->events.clear();
  }

  // Declared first and so destroyed last, because the model refers to the tree until its own end.
  CatalogueTree tree_;
  std::unique_ptr<CatalogueModel> model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
  std::unique_ptr<Recorder> recorder_;
  // Set by Fill only; a test that uses one of these has to call Fill first.
  CatalogueNode *beta_, *b2_, *t2_, *t10_, *t1_, *b1_, *alpha_, *a1_;
};

TEST_F(CatalogueModelTest, EachInsertionIsOneRowUnderItsParent) {
  CatalogueNode* artist = Add(tree_, nullptr, QStringLiteral("Artist"));
  CatalogueNode* album = Add(tree_, artist, QStringLiteral("Album"));
  Add(tree_, album, QStringLiteral("One"));
  Add(tree_, album, QStringLiteral("Two"));
  // A node without cells is still announced as a row, here the second at the top; filling its
  // genre afterwards is a separate change in column 3.
  CatalogueNode* bare = tree_.InsertNode(nullptr);
  tree_.SetCell(bare, kGenre, QStringLiteral("jazz"));
  EXPECT_THAT(
      recorder_->events,
      ElementsAre("insert root 0-0", "insert Artist 0-0", "insert Album 0-0",
                  "insert Album 1-1", "insert root 1-1", "data root 1-1 3"));
}

TEST_F(CatalogueModelTest, RolesAndIndexesOfANode) {
  Fill();
  const QModelIndex index = model_->IndexOf(t10_, kYearNumber);
  EXPECT_EQ(index.row(), 1);
  EXPECT_EQ(index.column(), kYearNumber);
  EXPECT_EQ(model_->NodeAt(index), t10_);
  EXPECT_EQ(index.data().toString(), QStringLiteral("10"));
  EXPECT_EQ(model_->IndexOf(b2_).data(kNodeLevelRole).toInt(),
            int(NodeLevel::kAlbum));
  EXPECT_EQ(index.data(kNodeLevelRole).toInt(), int(NodeLevel::kTrack));
  // The flag follows the level, not the present number of children: a track is at the lowest level
  // and can never get any.
  EXPECT_TRUE(model_->flags(index) & Qt::ItemNeverHasChildren);
  EXPECT_FALSE(model_->flags(model_->IndexOf(b2_)) & Qt::ItemNeverHasChildren);
  EXPECT_FALSE(model_->IndexOf(nullptr).isValid());
  EXPECT_EQ(model_->NodeAt(QModelIndex()), nullptr);

  // Only column 0 carries the picture of its level.
  const QPixmap picture =
      model_->IndexOf(beta_).data(Qt::DecorationRole).value<QPixmap>();
  EXPECT_EQ(picture.size(), QSize(10, 10));
  EXPECT_FALSE(model_->IndexOf(beta_, 1).data(Qt::DecorationRole).isValid());

  EXPECT_FALSE(model_->IndexOf(t1_).data(kTreeSelectedRole).toBool());
  tree_.Select(t1_);
  // The role reflects the tree's selection, not that of a view, and answers in any column of the
  // row, here column 2.
  EXPECT_TRUE(model_->IndexOf(t1_, 2).data(kTreeSelectedRole).toBool());
  EXPECT_FALSE(model_->IndexOf(t2_).data(kTreeSelectedRole).toBool());
}

TEST_F(CatalogueModelTest, HeaderCaptions) {
  EXPECT_EQ(model_->headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("Artist/Album/Track"));
  EXPECT_EQ(model_->headerData(3, Qt::Horizontal).toString(),
            QStringLiteral("Genre"));
  int changes = 0;
  QObject::connect(model_.get(), &QAbstractItemModel::headerDataChanged,
                   [&changes](Qt::Orientation, int first, int last) {
                     // Only the caption of column 1 may be announced. The columns run from 0 to 3,
                     // so setting column 4 gives no signal and stores nothing, and the count stays
                     // at 1.
                     EXPECT_EQ(first, 1);
                     EXPECT_EQ(last, 1);
                     ++changes;
                   });
  model_->SetHeaderCaption(1, QStringLiteral("№"));
  model_->SetHeaderCaption(4, QStringLiteral("ignored"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model_->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("№"));
  EXPECT_FALSE(model_->headerData(4, Qt::Horizontal).isValid());
  EXPECT_EQ(
      model_->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
      int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(CatalogueModelTest, DeletionRemovesOneRowAndMovesLaterRows) {
  Fill();
  // Persistent indexes follow their nodes only if the model brackets the removal properly. The
  // rows start as t2 0, t10 1, t1 2; without t2 they become t10 0 and t1 1, each keeping its
  // column.
  const QPersistentModelIndex t1(model_->IndexOf(t1_, kTime));
  const QPersistentModelIndex t2(model_->IndexOf(t2_));
  const QPersistentModelIndex t10(model_->IndexOf(t10_));
  tree_.DeleteNode(t2_);
  EXPECT_FALSE(t2.isValid());
  EXPECT_EQ(t10.row(), 0);
  EXPECT_EQ(t1.row(), 1);
  EXPECT_EQ(t1.column(), kTime);
  EXPECT_EQ(model_->NodeAt(t1), t1_);
  // The last track takes its album along; the artist stays.
  tree_.DeleteNodeAndEmptyParent(tree_.FirstChild(b1_));
  // The first text is still from the deletion of t2. Then x goes from B1, and B1, now empty, goes
  // as row 1 of Beta: the child is announced before its parent, while the parent can still be
  // named.
  EXPECT_THAT(recorder_->events,
              ElementsAre("remove B2 0-0", "remove B1 0-0", "remove Beta 1-1"));
  // A top-level node with everything below it is one row.
  recorder_->events.clear();
  tree_.DeleteNode(beta_);
  EXPECT_THAT(recorder_->events, ElementsAre("remove root 0-0"));
  EXPECT_EQ(model_->IndexOf(alpha_).row(), 0);
}

TEST_F(CatalogueModelTest, ClearIsOneReset) {
  Fill();
  const QPersistentModelIndex album(model_->IndexOf(b2_));
  tree_.ClearAll();
  EXPECT_THAT(recorder_->events, ElementsAre("reset"));
  // A reset drops all persistent indexes at once, so nothing may keep pointing at a freed node.
  EXPECT_FALSE(album.isValid());
  EXPECT_EQ(model_->rowCount(), 0);
  Add(tree_, nullptr, QStringLiteral("Again"));
  EXPECT_EQ(model_->rowCount(), 1);
}

TEST_F(CatalogueModelTest, CellChangeIsThatCellOnly) {
  Fill();
  tree_.SetCell(t10_, kTime, QStringLiteral("3:10"));
  tree_.SetCell(alpha_, kName, QStringLiteral("Alpha Band"));
  // A null node and a column beyond the last are ignored without a signal; only the two changes
  // above are expected.
  tree_.SetCell(nullptr, kTime, QStringLiteral("ignored"));
  tree_.SetCell(t10_, 7, QStringLiteral("ignored"));
  EXPECT_THAT(recorder_->events,
              ElementsAre("data B2 1-1 2", "data root 1-1 0"));
  EXPECT_EQ(model_->IndexOf(t10_, kTime).data().toString(),
            QStringLiteral("3:10"));
}

TEST_F(CatalogueModelTest, SortMovesPersistentIndexesWithTheirNodes) {
  Fill();
  tree_.Select(t10_);
  tree_.SetExpanded(b2_, true);
  const QPersistentModelIndex t10(model_->IndexOf(t10_, kGenre));
  const QPersistentModelIndex t1(model_->IndexOf(t1_));
  const QPersistentModelIndex beta(model_->IndexOf(beta_));
  const QPersistentModelIndex b1(model_->IndexOf(b1_, kYearNumber));
  // By number within the selected track's album: t1, t2, t10.
  tree_.HeaderClick(kYearNumber);
  EXPECT_THAT(recorder_->events, ElementsAre("layout"));
  EXPECT_EQ(t1.row(), 0);
  EXPECT_EQ(t10.row(), 2);
  EXPECT_EQ(t10.column(), kGenre);
  EXPECT_EQ(model_->NodeAt(t10), t10_);
  EXPECT_EQ(beta.row(), 0);
  // By name from the top: Alpha before Beta, B1 before B2 below it.
  recorder_->events.clear();
  // With nothing selected the sort covers the whole tree. Three lists change order, the artists,
  // Beta's albums and B2's tracks, and each gives one layout change; lists with a single child
  // give none.
  tree_.Select(nullptr);
  tree_.HeaderClick(kName);
  EXPECT_THAT(recorder_->events, ElementsAre("layout", "layout", "layout"));
  EXPECT_EQ(beta.row(), 1);
  EXPECT_EQ(model_->NodeAt(beta), beta_);
  EXPECT_EQ(b1.row(), 0);
  EXPECT_EQ(b1.parent(), QModelIndex(beta));
  EXPECT_EQ(t1.row(), 0);
  EXPECT_EQ(t10.row(), 1);  // t1, t10, t2 by name
  EXPECT_EQ(t10.parent().row(), 1);
  // Nothing to reorder: nothing announced.
  recorder_->events.clear();
  // A second click on the same column does not reverse the order, and a click on the time column
  // leaves it as it is.
  tree_.HeaderClick(kName);
  tree_.HeaderClick(kTime);
  EXPECT_THAT(recorder_->events, IsEmpty());
}

TEST_F(CatalogueModelTest, BatchAnnouncesAppendedTopLevelNodesOnce) {
  Fill();
  const QPersistentModelIndex t2(model_->IndexOf(t2_));
  // Each node is a line with its level, 0 to 2, followed by four lines for its cells. The loop
  // makes three artists, which become top-level rows 2 to 4 after Beta and Alpha.
  QByteArray text = "28591\r\n";
  for (int artist = 0; artist < 3; ++artist) {
    text += "0\r\nNew\r\n\r\n\r\n\r\n1\r\nAlbum\r\n2001\r\n\r\n\r\n";
    text += "2\r\nSong\r\n1\r\n\r\n\r\n";
  }
  {
    // The batch ends with this scope, so the held-back rows are announced at the closing brace.
    CatalogueModel::Batch batch(*model_);
    AddCatalogueText(tree_, text);
    // Not shown until the batch ends, so the view never sees half of it.
    EXPECT_EQ(model_->rowCount(), 2);
    EXPECT_FALSE(model_->IndexOf(tree_.ChildAt(nullptr, 2)).isValid());
    // Held-back nodes change silently; a removal of one is not announced.
    tree_.SetCell(tree_.ChildAt(nullptr, 2), kGenre, QStringLiteral("pop"));
    // Row 4 is the last of the three held-back artists. Dropping it leaves rows 2 and 3, hence the
    // single "insert root 2-3" at the end.
    tree_.DeleteNode(tree_.ChildAt(nullptr, 4));
    // A change among the shown nodes is announced at once.
    Add(tree_, b1_, QStringLiteral("y"));
  }
  EXPECT_THAT(recorder_->events,
              ElementsAre("insert B1 1-1", "insert root 2-3"));
  EXPECT_EQ(model_->NodeAt(t2), t2_);
  EXPECT_EQ(model_->IndexOf(tree_.ChildAt(nullptr, 2), kGenre).data(),
            QStringLiteral("pop"));
}

TEST_F(CatalogueModelTest, BatchGathersTheReordersOfASort) {
  Fill();
  const QPersistentModelIndex t1(model_->IndexOf(t1_));
  const QPersistentModelIndex alpha(model_->IndexOf(alpha_));
  {
    CatalogueModel::Batch outer(*model_);
    Add(tree_, nullptr, QStringLiteral("Gamma"));
    // The sort reorders the artists, Beta's albums and B2's tracks, which without a batch would
    // give three layout changes; here they are gathered into one.
    model_->HeaderClick(kName);  // a batch of its own inside
  }
  // The held-back artist takes part in the sort, so it shows first.
  EXPECT_THAT(recorder_->events, ElementsAre("insert root 2-2", "layout"));
  EXPECT_EQ(alpha.row(), 0);
  EXPECT_EQ(t1.row(), 0);
  EXPECT_EQ(model_->NodeAt(t1), t1_);
  // A deletion inside a batch ends the gathered layout change first.
  recorder_->events.clear();
  {
    CatalogueModel::Batch batch(*model_);
    tree_.HeaderClick(kYearNumber);  // t1, t2, t10
    // A row removal must not start while a layout change is still open, so the gathered one is
    // closed first and the next sort opens another.
    tree_.DeleteNode(a1_);
    tree_.HeaderClick(kName);  // t1, t10, t2
  }
  EXPECT_THAT(recorder_->events,
              ElementsAre("layout", "remove Alpha 0-0", "layout"));
  EXPECT_EQ(model_->NodeAt(t1), t1_);
  // Nodes held back while a layout change is gathered: that change ends
  // before they show, and a new one takes the reorder of the top level.
  recorder_->events.clear();
  {
    CatalogueModel::Batch batch(*model_);
    // With B2 selected and expanded, the click reorders its tracks, which opens a gathered layout
    // change before the new artist arrives.
    tree_.Select(b2_);
    tree_.SetExpanded(b2_, true);
    tree_.HeaderClick(kYearNumber);  // t1, t2, t10
    Add(tree_, nullptr, QStringLiteral("Aardvark"));
    tree_.Select(nullptr);
    tree_.HeaderClick(kName);  // Aardvark first; t1, t10, t2
  }
  // Aardvark is inserted where it was appended, as row 3 after Alpha, Beta and Gamma. The second
  // layout change then moves it to row 0 and Alpha to row 1.
  EXPECT_THAT(recorder_->events,
              ElementsAre("layout", "insert root 3-3", "layout"));
  EXPECT_EQ(alpha.row(), 1);
  EXPECT_EQ(t1.row(), 0);
}

TEST(CatalogueModelStart, ShowsWhatTheTreeHoldsAndDetachesWhenGone) {
  CatalogueTree tree;
  CatalogueNode* artist = Add(tree, nullptr, QStringLiteral("Before"));
  Add(tree, artist, QStringLiteral("Album"));
  {
    // A model made over a filled tree has to show it at once, without any insertion signals. The
    // inner scope ends the model before the tree, which must then stop reporting to it.
    CatalogueModel model(tree);
    QAbstractItemModelTester tester(
        &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ExpectMirrors(model, tree);
  }
  // The tree works on without the model.
  Add(tree, nullptr, QStringLiteral("After"));
  tree.ClearAll();
  EXPECT_EQ(tree.NodeCount(), 0);
}

// Random changes of every kind, with a view attached and the tester
// checking every signal; after each change the model mirrors the tree.
TEST(CatalogueModelRandom, FollowsEveryChange) {
  CatalogueTree tree;
  CatalogueModel model(tree);
  QAbstractItemModelTester tester(
      &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTreeView view;
  view.setModel(&model);
  view.resize(240, 320);
  view.show();
  // The fixed seed repeats the same sequence on each run, so a step number in a failure can be
  // reached again.
  QRandomGenerator random(1234);
  auto any_node = [&]() -> CatalogueNode* {
    const int count = tree.NodeCount();
    if (count == 0) return nullptr;
    CatalogueNode* node = tree.FirstTopLevel();
    // Takes 0 to count - 1 steps from the first node in pre-order, so the walk can reach any node
    // but never runs past the last.
    for (int steps = random.bounded(count); steps > 0; --steps) {
      node = tree.NextInPreOrder(node);
    }
    return node;
  };
  for (int step = 0; step < 600; ++step) {
    CatalogueNode* node = any_node();
    const bool batch = random.bounded(4) == 0;
    // The node was picked before the batch began, so it is one the model already shows and has an
    // index.
    if (batch) model.BeginBatch();
    switch (random.bounded(9)) {
      case 0:
      case 1:
      case 2: {
        // A track cannot have children, so the new node goes to the top level instead. In an empty
        // tree the node is null, which also means the top level.
        CatalogueNode* parent =
            tree.LevelOf(node) == NodeLevel::kTrack ? nullptr : node;
        Add(tree, parent, QString::number(random.bounded(50)),
            QString::number(random.bounded(20)));
        break;
      }
      case 3:
        tree.DeleteNode(node);
        break;
      case 4:
        tree.DeleteNodeAndEmptyParent(node);
        break;
      case 5:
        tree.SetCell(node, random.bounded(4),
                     QString::number(random.bounded(100)));
        break;
      case 6:
        tree.Select(node);
        tree.SetExpanded(node, true);
        // No sync object is attached here, so the view is expanded by hand to make it lay out and
        // follow the child rows.
        view.setExpanded(model.IndexOf(node), true);
        tree.HeaderClick(random.bounded(2));
        break;
      case 7:
        Add(tree, nullptr, QStringLiteral("top"));
        // The child goes below the artist just appended. In a batch that artist is held back, so
        // the child must not be announced on its own.
        Add(tree, tree.ChildAt(nullptr, tree.TopLevelCount() - 1),
            QStringLiteral("below"));
        break;
      case 8:
        // About one step in 90 clears the tree, which lets it grow between the clears.
        if (random.bounded(10) == 0) tree.ClearAll();
        break;
    }
    if (batch) model.EndBatch();
    // Compared only after the batch has ended, as held-back nodes are not in the model before. The
    // wrapper is needed because an assertion in the helper returns from the helper alone.
    ASSERT_NO_FATAL_FAILURE(ExpectMirrors(model, tree)) << "step " << step;
    // Lets the view do its delayed layout and painting against the changed model.
    if (step % 50 == 0) QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace albumhound

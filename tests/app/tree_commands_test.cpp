#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <utility>

#include "app/view/catalogue_model.h"
#include "app/view/catalogue_view_sync.h"
#include "app/view/cell_delegate.h"
#include "support/case_name.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

// Two artists: Zebra (albums 1999 "Later", 1975 "Earlier" with tracks 10
// and 2) and apple (one album with one track).
class TreeCommandsTest : public WindowTest {
 protected:
  // The base class has to go first, because it makes the data protection that Window() hands to
  // the main window. The tree ends up with eight nodes, all closed, in the order Zebra, Later,
  // Earlier, Tenth, Second, apple, Core, Seed.
  void SetUp() override {
    WindowTest::SetUp();
    MainWindow& w = Window();
    CatalogueTree& t = w.Tree();
    // A null parent makes a top-level node. The cells are name, year or track number, time and
    // genre.
    zebra_ = t.AddNode(nullptr, {QStringLiteral("Zebra"), {}, {}, {}}, "Zebra");
    later_ = t.AddNode(zebra_,
                       {QStringLiteral("Later"), QStringLiteral("1999"),
                        QStringLiteral("40:00"), QStringLiteral("rock")},
                       "Later");
    earlier_ = t.AddNode(zebra_,
                         {QStringLiteral("Earlier"), QStringLiteral("1975"),
                          QStringLiteral("33:00"), QStringLiteral("jazz")},
                         "Earlier");
    // Track 10 is added before track 2, so that sorting has something to move. The capitals inside
    // the name serve the search for "abc".
    track10_ = t.AddNode(earlier_,
                         {QStringLiteral("Tenth xABCy"),
                          QStringLiteral("10"),
                          QStringLiteral("3:00"),
                          {}},
                         "Tenth xABCy");
    track2_ = t.AddNode(earlier_,
                        {QStringLiteral("Second"),
                         QStringLiteral("2"),
                         QStringLiteral("4:00"),
                         {}},
                        "Second");
    apple_ = t.AddNode(nullptr, {QStringLiteral("apple"), {}, {}, {}}, "apple");
    apple_album_ =
        t.AddNode(apple_, {QStringLiteral("Core"), {}, {}, {}}, "Core");
    apple_track_ =
        t.AddNode(apple_album_, {QStringLiteral("Seed"), {}, {}, {}}, "Seed");
    w.show();
    w.activateWindow();
    // Keys and focus go to the active window alone, so a window that never becomes active ends the
    // test here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }

  QTreeView* View() { return Window().CatalogueView(); }
  // Selects in the tree, then shows it in the view. Null clears the selection. Both steps are
  // needed, since the view does not take part in the first.
  void Select(CatalogueNode* node) {
    Window().Tree().Select(node);
    Window().ViewSync().ShowSelected();
  }
  // In viewport coordinates, as the mouse events need them. Empty for a row under a closed parent,
  // and out of date once rows are opened, closed or sorted.
  QRect RowRect(CatalogueNode* node, int column = 0) {
    return View()->visualRect(Window().Model().IndexOf(node, column));
  }
  // Reads the children from the tree in its own order, not from the view. Null asks for the top
  // level.
  QStringList Names(CatalogueNode* parent) {
    QStringList names;
    CatalogueTree& t = Window().Tree();
    for (CatalogueNode* n = parent ? t.FirstChild(parent) : t.FirstTopLevel();
         n != nullptr; n = t.NextSibling(n)) {
      names.append(t.GetCell(n, 0));
    }
    return names;
  }
  // The node whose name is `name`.
  CatalogueNode* Node(const QString& name) {
    // The first match in pre-order wins. Without a match the test is marked as failed but goes on,
    // so a caller must be ready for null.
    CatalogueTree& t = Window().Tree();
    for (CatalogueNode* n = t.FirstTopLevel(); n != nullptr;
         n = t.NextInPreOrder(n)) {
      if (t.GetCell(n, 0) == name) return n;
    }
    ADD_FAILURE() << "no node " << name.toStdString();
    return nullptr;
  }
  // Replaces the text and presses Enter, which starts the search from the current selection.
  void FindName(const QString& text) {
    auto* box = WindowTest::Find<QLineEdit>("FindBox");
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
  }

  CatalogueNode* zebra_ = nullptr;
  CatalogueNode* later_ = nullptr;
  CatalogueNode* earlier_ = nullptr;
  CatalogueNode* track10_ = nullptr;
  CatalogueNode* track2_ = nullptr;
  CatalogueNode* apple_ = nullptr;
  CatalogueNode* apple_album_ = nullptr;
  CatalogueNode* apple_track_ = nullptr;
};

TEST_F(TreeCommandsTest, TappingARowSelectsItAndShowsItsName) {
  // A click on the name cell, which lies in column 0.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                    RowRect(apple_).center());
  EXPECT_EQ(Window().Tree().Selected(), apple_);
  EXPECT_EQ(Status(), QStringLiteral("apple"));
  // A tap on another row's second cell focuses that cell.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                    RowRect(zebra_, 2).center());
  EXPECT_EQ(Window().Tree().Selected(), zebra_);
  // The one click both moved the selection to another row and chose the column.
  EXPECT_EQ(Window().Delegate().FocusedColumn(), 2);
  // Keys move it; a new selection puts it back on the name.
  QTest::keyClick(View(), Qt::Key_Left);
  EXPECT_EQ(Window().Delegate().FocusedColumn(), 1);
  // zebra_ is closed, so the next row down is apple_ and not one of the albums.
  QTest::keyClick(View(), Qt::Key_Down);
  EXPECT_EQ(Window().Tree().Selected(), apple_);
  EXPECT_EQ(Window().Delegate().FocusedColumn(), 0);
  EXPECT_EQ(Status(), QStringLiteral("apple"));
}

TEST_F(TreeCommandsTest, DoubleTapTogglesTheSelectedNode) {
  // Worked out once: the first row does not move when its children open below it.
  const QPoint row = RowRect(zebra_).center();
  // The double tap acts on the selected node, so a single click selects it first.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, row);
  EXPECT_TRUE(Window().Tree().IsExpanded(zebra_));
  // The tree and the view each hold an expansion state, so both are checked after a toggle.
  EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(zebra_)));
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, row);
  EXPECT_FALSE(Window().Tree().IsExpanded(zebra_));
  EXPECT_FALSE(View()->isExpanded(Window().Model().IndexOf(zebra_)));
  // Nothing selected: nothing happens.
  Select(nullptr);
  Window().ShowNodeToggle();
  EXPECT_FALSE(Window().Tree().IsExpanded(zebra_));
}

// Return and the keypad's Enter do what a double tap does; on a track,
// which has nothing to open, they change nothing.
TEST_F(TreeCommandsTest, EnterOpensAndClosesTheSelectedNode) {
  CatalogueTree& t = Window().Tree();
  // A real keypad Enter arrives with the keypad modifier, so it is sent that way here.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> enters[] = {
      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
  for (const auto& [key, modifiers] : enters) {
    Select(zebra_);
    // The later keys in this round rely on the view keeping the focus, as selecting does not take
    // it away.
    View()->setFocus();
    QTest::keyClick(View(), key, modifiers);
    EXPECT_TRUE(t.IsExpanded(zebra_)) << key;
    EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(zebra_))) << key;
    Select(earlier_);
    QTest::keyClick(View(), key, modifiers);
    EXPECT_TRUE(t.IsExpanded(earlier_)) << key;
    Select(track10_);
    // An unchanged count shows that Enter on a track neither adds nor removes a node.
    const int nodes = t.NodeCount();
    QTest::keyClick(View(), key, modifiers);
    EXPECT_EQ(t.Selected(), track10_) << key;
    EXPECT_EQ(t.NodeCount(), nodes) << key;
    EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(earlier_))) << key;
    // Closes the album and then the artist, so that the second key starts from the same closed
    // tree. Otherwise its first toggle would close instead of open.
    Select(earlier_);
    QTest::keyClick(View(), key, modifiers);
    EXPECT_FALSE(t.IsExpanded(earlier_)) << key;
    Select(zebra_);
    QTest::keyClick(View(), key, modifiers);
    EXPECT_FALSE(t.IsExpanded(zebra_)) << key;
    EXPECT_FALSE(View()->isExpanded(Window().Model().IndexOf(zebra_))) << key;
    EXPECT_EQ(t.Selected(), zebra_) << key;
  }
}

TEST_F(TreeCommandsTest, HeaderClickSortsByNameOrYear) {
  QHeaderView* header = WindowTest::Find<QHeaderView>("ColumnHeader");
  // Clicks the middle of a section, found from the header's own measures, so the column widths do
  // not matter.
  auto click = [&](int section) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) +
                                 header->sectionSize(section) / 2,
                             header->height() / 2));
  };
  // Ordinal: "Zebra" before "apple"; already in order, nothing moves.
  click(0);
  // Capitals come before small letters in this comparison: "Z" is 90 and "a" is 97.
  EXPECT_EQ(Window().Tree().SortColumn(), 0);
  EXPECT_EQ(Names(nullptr),
            (QStringList{QStringLiteral("Zebra"), QStringLiteral("apple")}));
  // With nothing selected, the whole tree sorts: albums and tracks too.
  EXPECT_EQ(Names(zebra_),
            (QStringList{QStringLiteral("Earlier"), QStringLiteral("Later")}));
  click(1);
  EXPECT_EQ(Window().Tree().SortColumn(), 1);
  // Numbers are compared by value, 2 before 10. As text, "10" would come first and Tenth would
  // lead.
  EXPECT_EQ(Names(earlier_), (QStringList{QStringLiteral("Second"),
                                          QStringLiteral("Tenth xABCy")}));
  // Time and Genre only change the sort column.
  click(0);
  // The click on column 0 before this gives a known order and another sort column, so the change
  // to 3 is visible.
  click(3);
  EXPECT_EQ(Window().Tree().SortColumn(), 3);
  EXPECT_EQ(Names(earlier_), (QStringList{QStringLiteral("Second"),
                                          QStringLiteral("Tenth xABCy")}));
}

TEST_F(TreeCommandsTest, SortKeepsTheSelectionAndExpansionOnTheirNodes) {
  Select(track10_);
  // Selecting a nested node has opened its parents in the view.
  EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(earlier_)));
  // A leaf selected: its siblings sort.
  Window().Tree().SetExpanded(zebra_, true);
  // Expansion takes the same two steps as selection: set in the tree, then shown in the view.
  Window().ViewSync().ShowExpanded(zebra_);
  QTest::mouseClick(WindowTest::Find<QHeaderView>("ColumnHeader")->viewport(),
                    Qt::LeftButton, {}, QPoint(150, 7));  // section 1
  // Tenth was added first and has now moved from row 0 to row 1, so the checks below cover a
  // selected node that really moved.
  EXPECT_EQ(Names(earlier_), (QStringList{QStringLiteral("Second"),
                                          QStringLiteral("Tenth xABCy")}));
  EXPECT_EQ(Window().Tree().Selected(), track10_);
  const QModelIndexList rows = View()->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  // Compares nodes and not row numbers, because the row is exactly what the sort changed.
  EXPECT_EQ(Window().Model().NodeAt(rows[0]), track10_);
  EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(earlier_)));
  EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(zebra_)));
}

TEST_F(TreeCommandsTest, FindSelectsTheNextMatchUntilThereIsNone) {
  // Nothing selected: the first artist itself is skipped.
  FindName(QStringLiteral("zebra"));
  // The search starts behind the current node. Without a selection it starts behind the first one,
  // and no other name contains "zebra".
  EXPECT_EQ(Window().Tree().Selected(), nullptr);
  EXPECT_EQ(Status(), QStringLiteral("Not found"));
  FindName(QStringLiteral("abc"));
  // The match lies inside the word and differs in case from the text that was typed.
  EXPECT_EQ(Window().Tree().Selected(), track10_);
  EXPECT_EQ(Status(), QStringLiteral("Tenth xABCy"));
  // Scrolled so that the found row is visible, its parents opened.
  EXPECT_TRUE(View()->isExpanded(Window().Model().IndexOf(earlier_)));
  EXPECT_TRUE(View()->viewport()->rect().intersects(RowRect(track10_)));
  // No wrap-around.
  FindName(QStringLiteral("abc"));
  // The second search starts behind the found track. Finding nothing leaves the selection alone
  // and changes just the status line.
  EXPECT_EQ(Window().Tree().Selected(), track10_);
  EXPECT_EQ(Status(), QStringLiteral("Not found"));
  // The button does the same; an empty text never matches.
  Select(zebra_);
  WindowTest::Find<QLineEdit>("FindBox")->setText(QStringLiteral("e"));
  WindowTest::Find<QPushButton>("BitBtn4")->click();
  // zebra_ contains an "e" itself but is skipped as the starting point. Later is the next node and
  // matches.
  EXPECT_EQ(Window().Tree().Selected(), later_);
  WindowTest::Find<QLineEdit>("FindBox")->clear();
  WindowTest::Find<QPushButton>("BitBtn4")->click();
  EXPECT_EQ(Status(), QStringLiteral("Not found"));
}

TEST_F(TreeCommandsTest, FindPutsTheFoundRowAtTheTop) {
  CatalogueTree& t = Window().Tree();
  // Sixty rows push the wanted one far below the visible part, so the view has to scroll.
  for (int i = 0; i < 60; ++i) {
    const QString name = QStringLiteral("Filler %1").arg(i);
    t.AddNode(nullptr, {name, {}, {}, {}}, name.toLatin1());
  }
  CatalogueNode* last =
      t.AddNode(nullptr, {QStringLiteral("Needle"), {}, {}, {}}, "Needle");
  // Enough rows below it that it can be the first one shown.
  for (int i = 0; i < 60; ++i) {
    // A view cannot scroll past its last row, so without these the found row would stop further
    // down.
    t.AddNode(nullptr, {QStringLiteral("After"), {}, {}, {}}, "After");
  }
  FindName(QStringLiteral("needle"));
  EXPECT_EQ(t.Selected(), last);
  // The point lies in the first visible row, just below the viewport's top edge.
  EXPECT_EQ(View()->indexAt(QPoint(5, 1)), Window().Model().IndexOf(last));
}

// Undo in the find field goes back to the last find, no further: a long
// session of finds would keep every edit. The field is left as it was.
TEST_F(TreeCommandsTest, FindForgetsTheEditsBeforeIt) {
  auto* box = WindowTest::Find<QLineEdit>("FindBox");
  box->setFocus();
  for (const bool empty_tree : {false, true}) {
    SCOPED_TRACE(empty_tree ? "empty tree" : "tree");
    if (empty_tree) Window().NewCommand();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("zeb"));
    box->setCursorPosition(1);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isUndoAvailable());
    EXPECT_EQ(box->text(), QStringLiteral("zeb"));
    EXPECT_EQ(box->cursorPosition(), 1);
    // What is typed after it can still be undone, back to that find.
    box->end(false);
    QTest::keyClicks(box, QStringLiteral("ra"));
    box->undo();
    EXPECT_EQ(box->text(), QStringLiteral("zeb"));
    box->undo();
    EXPECT_EQ(box->text(), QStringLiteral("zeb"));
    // A selection stays, its cursor at the end it was at.
    box->setSelection(3, -2);
    WindowTest::Find<QPushButton>("BitBtn4")->click();
    EXPECT_FALSE(box->isUndoAvailable());
    EXPECT_EQ(box->selectedText(), QStringLiteral("eb"));
    EXPECT_EQ(box->cursorPosition(), 1);
  }
}

TEST_F(TreeCommandsTest, DeleteTidiesOneLevelUp) {
  Select(apple_track_);
  Window().DeleteCommand();
  // The album went with its only track; the artist stays.
  EXPECT_EQ(Window().Tree().NodeCount(), 6);
  EXPECT_EQ(Window().Tree().ChildCount(apple_), 0);
  EXPECT_EQ(Window().Tree().Selected(), apple_);
  // The Delete key does the same through the tree's rule.
  Select(track2_);
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Delete);
  // The album still has a track, so nothing above the deleted one goes.
  EXPECT_EQ(Names(earlier_), QStringList{QStringLiteral("Tenth xABCy")});
  // Nothing selected: the key deletes nothing.
  Select(nullptr);
  QTest::keyClick(View(), Qt::Key_Delete);
  EXPECT_EQ(Window().Tree().NodeCount(), 5);
  // The only album of an artist takes the artist with it.
  Select(later_);
  Window().DeleteCommand();
  // Later is gone, so Earlier is now the last album. Deleting it removes its remaining track below
  // and the artist one level above.
  Select(earlier_);
  Window().DeleteCommand();
  EXPECT_EQ(Names(nullptr), QStringList{QStringLiteral("apple")});
  EXPECT_EQ(Window().Model().rowCount(), 1);
}

TEST_F(TreeCommandsTest, TreeMenuOpensOnlyOverASelectedNode) {
  // Sends a context menu request for a point in the first row and tells whether the menu came up.
  // The menu has to open without blocking, since its visibility is read after the event has been
  // handled. It is closed again so that the next request starts from a hidden menu.
  auto request = [&] {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            View()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(View()->viewport(), &event);
    QApplication::processEvents();
    const bool shown = Window().TreeMenu()->isVisible();
    Window().TreeMenu()->close();
    return shown;
  };
  EXPECT_FALSE(Window().CheckTreeMenu());
  EXPECT_FALSE(request());
  Select(apple_);
  EXPECT_TRUE(Window().CheckTreeMenu());
  EXPECT_TRUE(request());
  ASSERT_EQ(Window().TreeMenu()->actions().size(), 1);
  EXPECT_EQ(Window().TreeMenu()->actions()[0]->text(),
            QStringLiteral("Delete"));
  // The request pointed at Zebra's row, but the command deletes the selected node, apple.
  Window().TreeMenu()->actions()[0]->trigger();
  EXPECT_EQ(Names(nullptr), QStringList{QStringLiteral("Zebra")});
  // An empty tree never offers it.
  WindowTest::Find<QPushButton>("BitBtn1")->click();
  EXPECT_EQ(Window().Tree().NodeCount(), 0);
  EXPECT_EQ(Window().Model().rowCount(), 0);
  // The selected node went with the rest of the tree, so the same request finds nothing to act on.
  EXPECT_FALSE(request());
}

TEST_F(TreeCommandsTest, SelectedRowIsDrawnWithItsGreyFocusedCell) {
  // A new selection puts the focused cell on column 0, which is why the name cell is expected to
  // be grey.
  Select(zebra_);
  QApplication::processEvents();
  const QImage image = View()->viewport()->grab().toImage();
  const QRect name = RowRect(zebra_, 0);
  const QRect year = RowRect(zebra_, 1);
  const QRect other = RowRect(apple_, 1);
  const qreal dpr = image.devicePixelRatio();
  // Takes a point in viewport coordinates and scales it to the image, which has more pixels on a
  // high-density screen.
  auto pixel = [&](QPoint p) {
    return image.pixelColor(QPoint(int(p.x() * dpr), int(p.y() * dpr)));
  };
  // A point of the name cell right of its text is grey ground.
  EXPECT_EQ(pixel(QPoint(name.right() - 2, name.center().y())),
            CellDelegate::kFocusedGround);
  // One pixel in from the corner avoids both the text and the cell's edge.
  EXPECT_EQ(pixel(QPoint(year.left() + 1, year.top() + 1)),
            CellDelegate::kGround);
  // The unselected row has the same ground as the selected row's other cells, so the grey cell
  // alone marks the selection.
  EXPECT_EQ(pixel(QPoint(other.left() + 1, other.top() + 1)),
            CellDelegate::kGround);
}

}  // namespace
}  // namespace albumhound::testing

namespace albumhound::testing {
namespace {

// While the tree has the focus its focused cell is framed in the text
// colour, its corners left out; without the focus the frame goes.
TEST_F(TreeCommandsTest, FocusedCellIsFramedWhileTheTreeHasTheFocus) {
  Select(zebra_);
  // Has to follow Select(), because a new selection puts the focus back on column 0.
  Window().Delegate().SetFocusedColumn(1);
  const QRect cell = RowRect(zebra_, 1);
  const QColor text = View()->palette().color(QPalette::Text);
  // Repaints, grabs the view and walks the top and bottom edges of the cell. The loop leaves out
  // the first and last column, which are the corners.
  auto framed = [&] {
    QApplication::processEvents();
    const QImage image = View()->viewport()->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    int inked = 0, edge = 0;
    for (int x = cell.left() + 1; x < cell.right(); ++x) {
      for (const int y : {cell.top(), cell.bottom()}) {
        ++edge;
        if (image.pixelColor(QPoint(int(x * dpr), int(y * dpr))) == text) {
          ++inked;
        }
      }
    }
    // All edge pixels must have the text colour. A cell 50 pixels wide has 48 on each edge, so 96
    // must match.
    return inked == edge;
  };
  View()->setFocus();
  ASSERT_TRUE(View()->hasFocus());
  EXPECT_TRUE(framed());
  // The focus moves to another widget of the same window, so the window stays active and just the
  // tree loses it.
  WindowTest::Find<QLineEdit>("FindBox")->setFocus();
  EXPECT_FALSE(framed());
}

TEST_F(TreeCommandsTest, HoldingThePointerOpensTheTreeMenu) {
  const QPoint row = RowRect(apple_).center();
  QTest::mousePress(View()->viewport(), Qt::LeftButton, {}, row);
  // The button stays down while WaitFor runs the event loop, which gives the hold time to pass.
  // The result is kept, not asserted, so that the release below is sent in either case.
  const bool shown =
      WaitFor([&] { return Window().TreeMenu()->isVisible(); }, 3000);
  QTest::mouseRelease(View()->viewport(), Qt::LeftButton, {}, row);
  // The press has selected the row, so the menu that opens belongs to the node under the pointer.
  EXPECT_EQ(Window().Tree().Selected(), apple_);
  EXPECT_TRUE(shown);
  Window().TreeMenu()->close();
}

}  // namespace
}  // namespace albumhound::testing

namespace albumhound::testing {
namespace {

struct NeighbourCase {
  std::string name;
  // The name of the node to delete, looked up in the tree that SetUp builds.
  const char* deleted;
  const char* selected;  // after the delete
};

// Prints the case's name in failure messages.
void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.name; }

class DeleteNeighbourTest
    : public TreeCommandsTest,
      public ::testing::WithParamInterface<NeighbourCase> {};

// As the handheld's tree control did: the next sibling, else the parent,
// else the previous sibling; an album that goes with its last track hands
// on its own neighbour.
TEST_P(DeleteNeighbourTest, SelectsTheNeighbourAndShowsItsName) {
  CatalogueNode* doomed = Node(QString::fromUtf8(GetParam().deleted));
  Select(doomed);
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Delete);
  // Looked up after the delete, so the name is searched among the remaining nodes. The pointer
  // doomed is not used again.
  CatalogueNode* expected = Node(QString::fromUtf8(GetParam().selected));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(Window().Tree().Selected(), expected);
  EXPECT_EQ(Status(), QString::fromUtf8(GetParam().selected));
  // Taken after the delete, which may have moved the row up.
  const QModelIndex row = Window().Model().IndexOf(expected);
  const QModelIndexList rows = View()->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], row);
  // The view's current index is apart from its selection, and arrow keys start from it. It may lie
  // in any column, so it is brought to column 0 for the comparison.
  EXPECT_EQ(View()->currentIndex().siblingAtColumn(0), row);
  // Down goes on from there, to the very next row.
  const QModelIndex below = View()->indexBelow(row);
  QTest::keyClick(View(), Qt::Key_Down);
  if (below.isValid()) {
    EXPECT_EQ(Window().Tree().Selected(), Window().Model().NodeAt(below));
  } else {
    // On the last row, such as apple after its only track was deleted, Down leaves the selection
    // where it was.
    EXPECT_EQ(Window().Tree().Selected(), expected);
  }
  // And a second Delete has something to delete. (Down past the last row
  // moved the focus on.)
  const int count = Window().Tree().NodeCount();
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Delete);
  // Less rather than one less, because deleting an only child takes its parent along and deleting
  // a parent takes its children.
  EXPECT_LT(Window().Tree().NodeCount(), count);
}

// The parent goes before the previous sibling: deleting Second selects Earlier although Tenth is
// still there. A top-level node has no parent, so deleting apple falls back to Zebra. Deleting
// Seed also removes Core, and Core's own parent, apple, is selected.
INSTANTIATE_TEST_SUITE_P(
    Nodes, DeleteNeighbourTest,
    ::testing::Values(NeighbourCase{"NextAlbum", "Later", "Earlier"},
                      NeighbourCase{"LastAlbumToArtist", "Earlier", "Zebra"},
                      NeighbourCase{"NextTrack", "Tenth xABCy", "Second"},
                      NeighbourCase{"LastTrackToAlbum", "Second", "Earlier"},
                      NeighbourCase{"OnlyTrackToArtist", "Seed", "apple"},
                      NeighbourCase{"NextArtist", "Zebra", "apple"},
                      NeighbourCase{"LastArtistToPrevious", "apple", "Zebra"}),
    CaseName());

TEST_F(TreeCommandsTest, DeletingTheLastNodeClearsTheStatusLine) {
  Select(zebra_);
  Window().DeleteCommand();
  // Zebra went with its four descendants, and the selection passed to the next artist. The next
  // command therefore deletes the last one.
  ASSERT_EQ(Window().Tree().Selected(), apple_);
  Window().DeleteCommand();
  EXPECT_EQ(Window().Tree().NodeCount(), 0);
  EXPECT_EQ(Window().Tree().Selected(), nullptr);
  // Not the name of a node that is gone.
  EXPECT_EQ(Status(), QString());
}

TEST_F(TreeCommandsTest, ClickOnEmptySpaceKeepsTheSelection) {
  Select(apple_);
  // The two closed artists fill just the top of the view, so a point near the bottom is off the
  // rows. The assertion below makes sure of that.
  const QPoint empty(20, View()->viewport()->height() - 5);
  ASSERT_FALSE(View()->indexAt(empty).isValid());
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, empty);
  EXPECT_EQ(Window().Tree().Selected(), apple_);
  // The view has a selection of its own, which must not be cleared by the click while the tree
  // keeps its one.
  const QModelIndexList rows = View()->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(Window().Model().NodeAt(rows[0]), apple_);
  EXPECT_EQ(Status(), QStringLiteral("apple"));
  // The commands still act on it.
  Window().ShowNodeToggle();
  EXPECT_TRUE(Window().Tree().IsExpanded(apple_));
  EXPECT_TRUE(Window().CheckTreeMenu());
}

TEST_F(TreeCommandsTest, RightClickOffTheRowsShowsNoMenu) {
  Select(apple_);
  // Sends the request for a given viewport point, reads whether the menu is up and closes it
  // again.
  auto right_click = [&](QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            View()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(View()->viewport(), &event);
    QApplication::processEvents();
    const bool shown = Window().TreeMenu()->isVisible();
    Window().TreeMenu()->close();
    return shown;
  };
  // A node is selected, so the position alone is what keeps the menu away.
  EXPECT_FALSE(right_click(QPoint(20, View()->viewport()->height() - 5)));
  EXPECT_TRUE(right_click(RowRect(apple_).center()));
  // The keyboard's menu key has no pointer position: it is the selection's.
  const QPoint off_rows(20, View()->viewport()->height() - 5);
  // The same kind of point off the rows as before, but with the keyboard as the reason. The reason
  // decides here, and the menu opens.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, off_rows,
                        View()->viewport()->mapToGlobal(off_rows));
  QApplication::sendEvent(View()->viewport(), &key);
  QApplication::processEvents();
  EXPECT_TRUE(Window().TreeMenu()->isVisible());
  Window().TreeMenu()->close();
}

}  // namespace
}  // namespace albumhound::testing

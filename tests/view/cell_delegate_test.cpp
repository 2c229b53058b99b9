#include "app/view/cell_delegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "app/view/catalogue_model.h"
#include "app/view/catalogue_view_sync.h"
#include "app/view/focused_column_filter.h"
#include "app/view/tree_images.h"
#include "app/view/view_setup.h"

namespace albumhound {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(152, 152, 152);

// Whether a pixel is ink of the black text (antialiasing makes grey edges).
bool IsInk(QRgb pixel) { return qGray(pixel) < 100; }

// A window-like view: the catalogue's own drawing, a fixed pixel font, the
// header widths of the window.
class CellDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    artist_ = tree_.AddNode(
        nullptr,
        {QStringLiteral("WWWW"), {}, QStringLiteral("1234567890123"), {}},
        "WWWW");
    album_ = tree_.AddNode(artist_,
                           {QStringLiteral("Album"), QStringLiteral("1999"),
                            QStringLiteral("42:00"), QStringLiteral("rock")},
                           "Album");
    track_ = tree_.AddNode(
        album_,
        {QStringLiteral("A title far too long for its narrow column"),
         QStringLiteral("1234567890123"),
         {},
         QStringLiteral("x")},
        "Track");
    view_.setModel(&model_);
    sync_ = new CatalogueViewSync(&view_, &model_);
    SetUpCatalogueView(&view_, &delegate_);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    view_.setFont(font);
    view_.header()->setMinimumSectionSize(10);
    view_.header()->setStretchLastSection(false);
    const int widths[] = {120, 30, 36, 30};
    for (int column = 0; column < 4; ++column) {
      view_.header()->resizeSection(column, widths[column]);
    }
    view_.resize(260, 200);
    view_.expandAll();
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  }

  QImage Grab() {
    return view_.viewport()->grab().toImage().convertToFormat(
        QImage::Format_RGB32);
  }
  // Selects the node in the tree and the view.
  void Select(CatalogueNode* node) {
    tree_.Select(node);
    sync_->ShowSelected();
  }
  QRect Cell(CatalogueNode* node, int column) {
    return view_.visualRect(model_.IndexOf(node, column));
  }
  // The horizontal extent of the ink within `rect`: {first, last} column,
  // {-1, -1} without ink.
  static std::pair<int, int> InkColumns(const QImage& image,
                                        const QRect& rect) {
    int first = -1, last = -1;
    for (int x = rect.left(); x <= rect.right(); ++x) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (IsInk(image.pixel(x, y))) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }
  // Every pixel of `rect` that is not ink has `ground`.
  static int CountOtherGround(const QImage& image, const QRect& rect,
                              QRgb ground) {
    int other = 0;
    for (int x = rect.left(); x <= rect.right(); ++x) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (image.pixel(x, y) != ground) ++other;
      }
    }
    return other;
  }
  // The tree image `index` as drawn on `ground`.
  static QImage ImageOn(int index, QRgb ground) {
    QImage expected(kTreeImageSize, kTreeImageSize, QImage::Format_RGB32);
    expected.fill(ground);
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, TreeImage(index));
    return expected;
  }
  static QImage ImageAt(const QImage& image, const QRect& cell) {
    const int top = cell.top() + (cell.height() - kTreeImageSize) / 2;
    return image.copy(cell.left() + 2, top, kTreeImageSize, kTreeImageSize);
  }

  CatalogueTree tree_;
  CatalogueModel model_{tree_};
  CellDelegate delegate_;
  QTreeView view_;
  CatalogueViewSync* sync_ = nullptr;  // owned by the view
  CatalogueNode *artist_, *album_, *track_;
};

TEST_F(CellDelegateTest, SelectedRowHasOneGreyCellAndTheGreyGroundImage) {
  Select(album_);
  for (int focused = 0; focused < 4; ++focused) {
    delegate_.SetFocusedColumn(focused);
    const QImage image = Grab();
    for (int column = 0; column < 4; ++column) {
      const QRect cell = Cell(album_, column);
      const QRgb ground = column == focused ? kGrey : kWhite;
      // Corners lie clear of image and text.
      EXPECT_EQ(image.pixel(cell.topLeft()), ground) << focused << column;
      EXPECT_EQ(image.pixel(cell.bottomRight()), ground) << focused << column;
      // Rows not selected stay white everywhere.
      EXPECT_EQ(image.pixel(Cell(artist_, column).bottomRight()), kWhite);
      EXPECT_EQ(image.pixel(Cell(track_, column).topRight()), kWhite);
    }
    // The selected node shows the album on grey (4) on its cell's ground;
    // the others their own image (0, 2) on white.
    const QRgb ground = focused == 0 ? kGrey : kWhite;
    EXPECT_EQ(ImageAt(image, Cell(album_, 0)), ImageOn(4, ground)) << focused;
    EXPECT_EQ(ImageAt(image, Cell(artist_, 0)), ImageOn(0, kWhite));
    EXPECT_EQ(ImageAt(image, Cell(track_, 0)), ImageOn(2, kWhite));
  }
  // The grey-ground variants differ from the plain ones.
  EXPECT_NE(ImageOn(4, kWhite), ImageOn(1, kWhite));
  EXPECT_NE(ImageOn(3, kWhite), ImageOn(0, kWhite));
  EXPECT_NE(ImageOn(5, kWhite), ImageOn(2, kWhite));
}

// The selection shows in the cells only: the indentation left of the
// selected row keeps the view's ground, not the style's highlight.
TEST_F(CellDelegateTest, IndentationOfTheSelectedRowIsNotHighlighted) {
  Select(track_);
  const QImage image = Grab();
  const QRect cell = Cell(track_, 0);
  ASSERT_GT(cell.left(), 0);
  const QRgb highlight =
      QApplication::palette().color(QPalette::Highlight).rgb();
  const QRgb base = view_.palette().color(QPalette::Base).rgb();
  ASSERT_NE(highlight, base);
  int highlighted = 0;
  for (int x = 0; x < cell.left(); ++x) {
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      if (image.pixel(x, y) == highlight) ++highlighted;
    }
  }
  EXPECT_EQ(highlighted, 0);
  EXPECT_EQ(image.pixel(0, cell.center().y()), base);
}

TEST_F(CellDelegateTest, TextOffsetsCentringAndClipping) {
  const QImage image = Grab();
  // Column 0: the image from left + 2, the text from left + 12.
  const QRect name = Cell(artist_, 0);
  EXPECT_EQ(image.pixel(name.left(), name.center().y()), kWhite);
  EXPECT_EQ(image.pixel(name.left() + 1, name.center().y()), kWhite);
  // The text area matches the text drawn on its own from its left edge.
  const QRect text_area = name.adjusted(12, 0, 0, 0);
  QImage reference(text_area.size(), QImage::Format_RGB32);
  reference.fill(kWhite);
  {
    QPainter painter(&reference);
    painter.setFont(view_.font());
    painter.setPen(Qt::black);
    painter.drawText(reference.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("WWWW"));
  }
  EXPECT_EQ(image.copy(text_area), reference);
  EXPECT_EQ(ImageAt(image, name), ImageOn(0, kWhite));
  // Columns 1 to 3 centre their text.
  for (int column = 1; column < 4; ++column) {
    const QRect cell = Cell(album_, column);
    const auto [left, right] = InkColumns(image, cell);
    ASSERT_GE(left, 0) << column;
    EXPECT_NEAR((left + right) / 2.0, cell.left() + (cell.width() - 1) / 2.0,
                1.5)
        << column;
    // Vertically centred too: as much room above the ink as below.
    int top = cell.bottom(), bottom = cell.top();
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (IsInk(image.pixel(x, y))) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    EXPECT_NEAR(top - cell.top(), cell.bottom() - bottom, 3) << column;
  }
  // Too long texts end at their cell: the empty cells beside them stay
  // white, and the long number fills its cell to both edges.
  EXPECT_EQ(CountOtherGround(image, Cell(track_, 2), kWhite), 0);
  EXPECT_EQ(CountOtherGround(image, Cell(artist_, 1), kWhite), 0);
  EXPECT_EQ(CountOtherGround(image, Cell(artist_, 3), kWhite), 0);
  const QRect number = Cell(artist_, 2);
  const auto [left, right] = InkColumns(image, number);
  EXPECT_LE(left, number.left() + 1);
  EXPECT_GE(right, number.right() - 1);
}

TEST_F(CellDelegateTest, KeysAndTapsMoveTheFocusedColumn) {
  new FocusedColumnFilter(&view_, &delegate_);
  // What the window's selection handler does.
  QObject::connect(sync_, &CatalogueViewSync::SelectionChanged,
                   [this] { delegate_.SetFocusedColumn(0); });
  Select(album_);
  view_.setFocus();
  QTest::keyClick(&view_, Qt::Key_Right);
  EXPECT_EQ(delegate_.FocusedColumn(), 1);
  QTest::keyClick(&view_, Qt::Key_Left);
  QTest::keyClick(&view_, Qt::Key_Left);
  EXPECT_EQ(delegate_.FocusedColumn(), 0);
  for (int i = 0; i < 5; ++i) QTest::keyClick(&view_, Qt::Key_Right);
  EXPECT_EQ(delegate_.FocusedColumn(), 3);
  // The keys only move the column: the album stays expanded and selected.
  EXPECT_TRUE(view_.isExpanded(model_.IndexOf(album_)));
  EXPECT_EQ(tree_.Selected(), album_);

  // A tap on another row selects it, which resets the column, and then
  // focuses the tapped cell.
  const QRect tapped = Cell(track_, 2);
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, tapped.center());
  EXPECT_EQ(tree_.Selected(), track_);
  EXPECT_EQ(delegate_.FocusedColumn(), 2);
  const QImage image = Grab();
  EXPECT_EQ(image.pixel(tapped.topLeft()), kGrey);
  EXPECT_EQ(image.pixel(Cell(track_, 1).topLeft()), kWhite);
  EXPECT_EQ(ImageAt(image, Cell(track_, 0)), ImageOn(5, kWhite));
  // Selecting by the tree resets it as ShowSelectedName does.
  Select(artist_);
  EXPECT_EQ(delegate_.FocusedColumn(), 0);
}

// Whatever view calls it: the cell's rectangle is filled whole and nothing
// is drawn outside it, however long the text.
TEST(CellDelegatePaint, DrawsInsideItsCellOnly) {
  CatalogueTree tree;
  const QString long_text = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMM");
  CatalogueNode* node =
      tree.AddNode(nullptr, {long_text, long_text, long_text, long_text}, "M");
  CatalogueModel model(tree);
  tree.Select(node);
  CellDelegate delegate;
  const QRgb outside = qRgb(10, 200, 10);
  // A normal cell, and one smaller than the tree image.
  for (const QRect cell : {QRect(60, 8, 40, 14), QRect(60, 8, 6, 6)}) {
    for (int column = 0; column < 4; ++column) {
      QImage image(200, 30, QImage::Format_RGB32);
      image.fill(outside);
      {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = cell;
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        option.font.setPixelSize(12);
        delegate.paint(&painter, option, model.IndexOf(node, column));
      }
      int wrong = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if ((image.pixel(x, y) == outside) == cell.contains(x, y)) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << column << " in " << cell.width();
    }
  }
}

// The artwork is read as PNG: pictures of it come whole, and a name that is
// not among them, or a resource that is no PNG, reads as nothing.
TEST(ProgramPictureTest, ReadsTheArtworkAndNothingElse) {
  EXPECT_EQ(ProgramPicture(QStringLiteral(":/IDIOT_256.png")).size(),
            QSize(256, 256));
  EXPECT_EQ(ProgramPicture(QStringLiteral(":/FORM1_IMAGETREE.png")).size(),
            QSize(kTreeImageSize * kTreeImageCount, kTreeImageSize));
  EXPECT_TRUE(ProgramPicture(QStringLiteral(":/no_such.png")).isNull());
  QImage elsewhere(4, 4, QImage::Format_RGB32);
  elsewhere.fill(Qt::red);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A BMP named as a PNG: a reader that guesses would read it.
  const QString bmp = dir.filePath(QStringLiteral("disguised.png"));
  ASSERT_TRUE(elsewhere.save(bmp, "BMP"));
  EXPECT_TRUE(ProgramPicture(bmp).isNull());
}

TEST_F(CellDelegateTest, RowsFitTheImageAndTheFont) {
  const QRect cell = Cell(artist_, 0);
  EXPECT_GE(cell.height(), kTreeImageSize);
  EXPECT_GE(cell.height(), QFontMetrics(view_.font()).height());
}

}  // namespace
}  // namespace albumhound

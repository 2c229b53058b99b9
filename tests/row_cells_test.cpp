#include "parse/row_cells.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "parse/folded_search.h"
#include "parse/html_readers.h"
#include "support/case_name.h"
#include "support/qt_printers.h"
#include "support/reference_match.h"
#include "support/search_setting.h"

namespace albumhound {
namespace {

// Cuts through the character-by-character reference search, so that the
// readers take their plain path, one search per tag.
struct ReferenceCut {
  static QByteArrayView Cut(QByteArrayView& text,
                            const FoldedPattern& pattern) {
    const ByteMatch match =
        testing::ReferenceFind(text.toByteArray(), pattern.bytes());
    if (match.begin < 0) return QByteArrayView();
    const QByteArrayView before = text.first(match.begin);
    text = text.sliced(match.end);
    return before;
  }
  static void Drop(QByteArrayView& text, const FoldedPattern& pattern) {
    Cut(text, pattern);
  }
};

struct RowRead {
  bool read = true;
  QByteArray cells[3];
  QByteArray rest;
};

// Runs `read(view, cells)` on `text` and keeps what it left.
template <typename Read>
RowRead ReadWith(const QByteArray& text, Read read) {
  QByteArrayView view = text;
  QByteArrayView cells[3];
  RowRead result;
  result.read = read(view, cells);
  for (int i = 0; i < 3; ++i) result.cells[i] = cells[i].toByteArray();
  result.rest = view.toByteArray();
  return result;
}

RowRead ByCuts(const QByteArray& text) {
  return ReadWith(text, [](QByteArrayView& view, QByteArrayView* cells) {
    HtmlReaders<ReferenceCut>::NextRowCells(view, cells);
    return true;
  });
}

RowRead InOnePass(const QByteArray& text, bool before_table_end = false) {
  return ReadWith(text, [&](QByteArrayView& view, QByteArrayView* cells) {
    return ReadRowCellsInOnePass(view, cells, before_table_end);
  });
}

RowRead ByReaders(const QByteArray& text) {
  return ReadWith(text, [](QByteArrayView& view, QByteArrayView* cells) {
    HtmlReaders<FastCut>::NextRowCells(view, cells);
    return true;
  });
}

using testing::SearchSetting;

// Under each code page and width of the tag masks, 64 bytes at a time.
class RowCellsTest : public testing::SearchSettingTest {};

TEST_P(RowCellsTest, ReadsAWholeRowAsTheCutsDo) {
  const QByteArray row =
      "\n<tr class=\"odd\"><td class=\"tracknum\" width=\"30\">7.</td>"
      "<td class=\"track\"><a href=\"/s?w=Immature\">Immature</a></td>"
      "<TD align=right>6:31</Td></TR>\n<tr>next";
  const RowRead fast = InOnePass(row);
  ASSERT_TRUE(fast.read);
  EXPECT_EQ(fast.cells[0], "7.");
  EXPECT_EQ(fast.cells[1], "<a href=\"/s?w=Immature\">Immature</a>");
  EXPECT_EQ(fast.cells[2], "6:31");
  EXPECT_EQ(fast.rest, "\n<tr>next");
  const RowRead cuts = ByCuts(row);
  EXPECT_EQ(fast.cells[1], cuts.cells[1]);
  EXPECT_EQ(fast.rest, cuts.rest);
}

// Rows made of tag fragments in any order: where the one pass reads a row it
// gives exactly what the cuts give, and where it declines it leaves the text
// alone; the readers give the cuts' result either way.
TEST_P(RowCellsTest, AgreesWithTheCutsOnAnyTagSoup) {
  const char* const pieces[] = {
      "<tr>", "<TR class=x>", "<tr", "</tr>", "</TR>", "</Tr >", "<td>",
      "<TD a=1>", "<td", "</td>", "</TD>", "</tD>", ">", "<", "</", "<TRACK>",
      "<tdx>", "</T", "a", " ", "7.", "\xC3\xA9", "\xD0\xA2", "\xFF",
      "<a href=\"x\">", "</a>", "/", "</TR", "R>", "D>", "</table>",
      "</TABLE x>",
      // Long enough to carry the walk over the
      // ends of its 64-byte blocks.
      "<a href=\"/freedb_search.php?words=All+Is+"
      "Full+of+Love&amp;allfields=NO\">",
      "Music for the Royal Fireworks, "
      "Overture and Bourree"};
  const int count = sizeof(pieces) / sizeof(pieces[0]);
  QRandomGenerator random(99);
  int read = 0;
  int read_bounded = 0;
  for (int round = 0; round < 20000; ++round) {
    // A row's skeleton with soup for contents, then a few pieces changed.
    std::vector<QByteArray> parts;
    auto soup = [&] {
      QByteArray content;
      for (int i = 0, n = random.bounded(4); i < n; ++i) {
        content += pieces[random.bounded(count)];
      }
      return content;
    };
    parts.push_back(soup());
    parts.push_back("<tr x>");
    for (int cell = 0; cell < 3; ++cell) {
      parts.push_back(soup());
      parts.push_back(cell == 1 ? "<TD a=\"1\">" : "<td>");
      parts.push_back(soup());
      parts.push_back("</td>");
    }
    parts.push_back(soup());
    parts.push_back("</TR>");
    parts.push_back(soup());
    for (int i = 0, n = random.bounded(3); i < n; ++i) {
      parts[random.bounded(int(parts.size()))] = pieces[random.bounded(count)];
    }
    QByteArray text;
    for (const QByteArray& part : parts) text += part;
    if (random.bounded(4) == 0)
      text.insert(random.bounded(text.size() + 1), '\0');
    const RowRead cuts = ByCuts(text);
    const RowRead fast = InOnePass(text);
    if (fast.read) {
      ++read;
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(fast.cells[i], cuts.cells[i]) << text.constData();
      }
      ASSERT_EQ(fast.rest, cuts.rest) << text.constData();
    } else {
      ASSERT_EQ(fast.rest, text) << text.constData();
    }
    // Bounded by the first "</TABLE>": the same as the cuts on the text cut
    // there, or declined.
    const ByteMatch table_end =
        testing::ReferenceFind(text, QByteArrayLiteral("</TABLE>"));
    const RowRead bounded = InOnePass(text, /*before_table_end=*/true);
    if (bounded.read) {
      ++read_bounded;
      const QByteArray inside =
          table_end.begin < 0 ? text : text.first(table_end.begin);
      const RowRead cuts_inside = ByCuts(inside);
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(bounded.cells[i], cuts_inside.cells[i]) << text.constData();
      }
      ASSERT_EQ(text.size() - bounded.rest.size(),
                inside.size() - cuts_inside.rest.size())
          << text.constData();
    } else {
      ASSERT_EQ(bounded.rest, text) << text.constData();
    }
    const RowRead readers = ByReaders(text);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(readers.cells[i], cuts.cells[i]) << text.constData();
    }
    ASSERT_EQ(readers.rest, cuts.rest) << text.constData();
  }
  EXPECT_GT(read, 2000);  // enough whole rows to test the pass
  EXPECT_GT(read_bounded, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RowCellsTest,
    ::testing::Values(SearchSetting{"Utf8Avx2", "UTF-8", SimdLevel::kAvx2},
                      SearchSetting{"Utf8Sse2", "UTF-8", SimdLevel::kSse2},
                      SearchSetting{"Utf8Scalar", "UTF-8", SimdLevel::kScalar},
                      SearchSetting{"Cp1251Sse2", "windows-1251",
                                    SimdLevel::kSse2}),
    testing::CaseName());

TEST(RowCellsMultiByteTest, DeclinesWhereTagsAreNotPlainBytes) {
  SetCodePageForTesting("Shift_JIS");
  QByteArrayView text = "<tr><td>1</td><td>2</td><td>3</td></tr>";
  const QByteArrayView before = text;
  QByteArrayView cells[3];
  EXPECT_FALSE(ReadRowCellsInOnePass(text, cells));
  EXPECT_EQ(text, before);
  SetCodePageForTesting({});
}

}  // namespace
}  // namespace albumhound

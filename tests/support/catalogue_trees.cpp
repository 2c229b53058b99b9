/*
 * Builds small catalogue trees for tests and flattens trees into text lines that can be compared
 * as lists. AddSample goes through AddNamed for each level, handing the returned node on as the
 * next parent. Both listings join a node's columns with Cells, but TreeLines shows depth by
 * indentation and NodeRows by a leading level number.
 */
#include "support/catalogue_trees.h"

#include <QString>

#include "common/code_page.h"

namespace albumhound::testing {

namespace {

QString Cells(const CatalogueTree& tree, const CatalogueNode* node) {
  // The first column stands outside the loop so that bars fall only between columns. Empty cells
  // keep their bar: the sample track, which has no genre, gives "Opening|2|3:51|".
  QString line = tree.GetCell(node, 0);
  for (int column = 1; column < kColumnCount; ++column) {
    line += u'|' + tree.GetCell(node, column);
  }
  return line;
}

}  // namespace

CatalogueNode* AddNamed(CatalogueTree& tree, CatalogueNode* parent,
                        const QString& name, const QString& year_number,
                        const QString& time, const QString& genre) {
  // The record is derived from the name alone; year, time and genre go only into the cells.
  return tree.AddNode(parent, {name, year_number, time, genre}, ToAnsi(name));
}

void AddSample(CatalogueTree& tree) {
  CatalogueNode* artist = AddNamed(tree, nullptr, QStringLiteral("Artist One"));
  CatalogueNode* album = AddNamed(
      tree, artist, QStringLiteral("First Album"), QStringLiteral("1976"),
      QStringLiteral("33:00"), QStringLiteral("rock"));
  AddNamed(tree, album, QStringLiteral("Opening"), QStringLiteral("2"),
           QStringLiteral("3:51"));
}

QStringList TreeLines(const CatalogueTree& tree) {
  QStringList out;
  // Three nested loops cover exactly three levels, so a node below a track would not be listed.
  for (CatalogueNode* a = tree.FirstTopLevel(); a; a = tree.NextSibling(a)) {
    out.append(tree.GetCell(a, 0));
    for (CatalogueNode* b = tree.FirstChild(a); b; b = tree.NextSibling(b)) {
      out.append(QStringLiteral("  ") + Cells(tree, b));
      for (CatalogueNode* t = tree.FirstChild(b); t; t = tree.NextSibling(t)) {
        out.append(QStringLiteral("    ") + Cells(tree, t));
      }
    }
  }
  return out;
}

QStringList NodeRows(const CatalogueTree& tree) {
  QStringList out;
  // The pre-order walk has no depth limit, so this listing also shows nodes that TreeLines leaves
  // out.
  for (CatalogueNode* n = tree.FirstTopLevel(); n != nullptr;
       n = tree.NextInPreOrder(n)) {
    out.append(QString::number(int(tree.LevelOf(n))) + u'|' + Cells(tree, n));
  }
  return out;
}

}  // namespace albumhound::testing

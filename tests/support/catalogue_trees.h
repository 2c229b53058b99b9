#ifndef ALBUMHOUND_TESTS_SUPPORT_CATALOGUE_TREES_H_
#define ALBUMHOUND_TESTS_SUPPORT_CATALOGUE_TREES_H_

#include <QString>
#include <QStringList>

#include "catalogue/catalogue_tree.h"

namespace albumhound::testing {

// Adds a node with these cells as the last child of `parent`, its record
// the name in the program's code page, as the readers make them.
CatalogueNode* AddNamed(CatalogueTree& tree, CatalogueNode* parent,
                        const QString& name, const QString& year_number = {},
                        const QString& time = {}, const QString& genre = {});

// One artist, one album with its year, time and genre, and one track:
// "Artist One" / "First Album" 1976 33:00 rock / "Opening" 2 3:51.
void AddSample(CatalogueTree& tree);

// A line per node: an artist's name, then its albums indented by two and
// their tracks by four, each as its four cells "name|year|time|genre".
QStringList TreeLines(const CatalogueTree& tree);

// Every node in pre-order as "level|cell|cell|cell|cell".
QStringList NodeRows(const CatalogueTree& tree);

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_CATALOGUE_TREES_H_

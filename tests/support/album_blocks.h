/*
 * Supplies page text to parser tests, either read whole from a data file or put together from
 * pieces. Row makes the cells of one track line, and Block wraps each such line in its own table
 * row below a heading and a details cell. The pieces are joined as raw bytes, so markup in an
 * argument goes in unescaped.
 */
#ifndef ALBUMHOUND_TESTS_SUPPORT_ALBUM_BLOCKS_H_
#define ALBUMHOUND_TESTS_SUPPORT_ALBUM_BLOCKS_H_

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace albumhound::testing {

// A file of tests/data.
inline QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(ALBUMHOUND_TEST_DATA "/") +
             QString::fromUtf8(name));
  // An EXPECT lets the function go on to return a value; a file that does not open fails the test
  // and yields an empty array.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// Builds album blocks in the layout of the result pages.
inline QByteArray Block(const QByteArray& heading,
                        const QByteArray& details_cell,
                        const QList<QByteArray>& rows) {
  // The heading has a table of its own. In the second table the details come first, then a row
  // with a nested links table, so tracks start at the third row.
  QByteArray block = "<table><tr><td><b>" + heading +
                     "</b></td></tr></table>\n<TABLE border=0><tr><td>" +
                     details_cell +
                     "</td><td>x</td></tr><tr><td><table><tr><td>links</td>"
                     "</tr></table></td></tr>\n";
  for (const QByteArray& row : rows) block += "<tr>" + row + "</tr>\n";
  return block + "</table>\n";
}

inline QByteArray Row(const QByteArray& number, const QByteArray& title,
                      const QByteArray& time) {
  return "<td>" + number + ".</td><td>" + title + "</td><td>" + time + "</td>";
}

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_ALBUM_BLOCKS_H_

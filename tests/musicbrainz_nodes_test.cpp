/*
 * Builds a catalogue tree from release JSON and compares the whole tree, printed as indented
 * lines, with the expected text. Releases go through Edition into nodes under their artists, and
 * one album is then replaced by another edition. The final list therefore checks artist order,
 * year, summed length and track numbers in one comparison.
 */
#include "search/musicbrainz_nodes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "catalogue/catalogue_tree.h"
#include "search/musicbrainz_json.h"
#include "support/catalogue_trees.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

// JSON that cannot be read becomes a default release, so a slip in a literal shows as a wrong line
// in the final list, not as access to an empty optional.
MusicBrainzRelease Edition(const QByteArray& json) {
  return ReadRelease(json).value_or(MusicBrainzRelease{});
}

TEST(MusicBrainzNodesTest, SameNamesStayApartAndAnAlbumShowsItsBestEdition) {
  CatalogueTree tree;
  CatalogueNode* quartet =
      AddArtistNode(tree, u"Fred (US barbershop quartet)"_s);
  CatalogueNode* band = AddArtistNode(tree, u"Fred"_s);
  CatalogueNode* other = AddArtistNode(tree, u"Fred"_s);
  ASSERT_NE(band, other);
  AddReleaseNode(tree, quartet, Edition(R"({"title":"Harmony Road",
      "date":"1994","media":[{"format":"CD","track-count":1,"tracks":[
      {"position":1,"number":"1","title":"Sweet Adeline","length":150000}]}]})"));
  CatalogueNode* album = AddReleaseNode(tree, band, Edition(R"({
      "title":"Can't Stop Now","date":"2009-05-01",
      "release-group":{"primary-type":"Album","first-release-date":"2009"},
      "media":[{"format":"12\" Vinyl","track-count":1,"tracks":[
      {"position":1,"number":"A1","title":"Lonesome","length":201000}]}]})"));
  AddReleaseNode(tree, other, Edition(R"({"title":"Fred","date":"2021",
      "media":[{"format":"Digital Media","track-count":1,"tracks":[
      {"title":"Intro","length":61000}]}]})"));
  // The raw string needs its own delimiter, as the )" after Demo would end a plain one. The album
  // keeps 2009, the group's first year, although this edition is from 2010. Its length is the sum
  // over both discs: 201400 ms and 188000 ms make 389.4 s, shown as 6:29.
  ReplaceReleaseNode(tree, album, Edition(R"j({"title":"Can't Stop Now",
      "date":"2010","genres":[{"name":"indie rock","count":2}],
      "release-group":{"primary-type":"Album","first-release-date":"2009"},
      "media":[{"format":"CD","track-count":1,"tracks":[
        {"title":"Lonesome","length":201400}]},
      {"format":"CD","track-count":1,"tracks":[
        {"title":"Lonesome (Demo)","length":188000}]}]})j"));
  EXPECT_EQ(testing::TreeLines(tree),
            (QStringList{
                u"Fred (US barbershop quartet)"_s,
                u"  Harmony Road|1994|2:30|"_s,
                u"    Sweet Adeline|1|2:30|"_s,
                u"Fred"_s,
                u"  Can't Stop Now|2009|6:29|indie rock"_s,
                u"    Lonesome|1|3:21|"_s,
                u"    Lonesome (Demo)|2|3:08|"_s,
                u"Fred"_s,
                u"  Fred|2021|1:01|"_s,
                u"    Intro|1|1:01|"_s,
            }));
}

}  // namespace
}  // namespace albumhound

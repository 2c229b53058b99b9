#include "search/search_query.h"

#include <gtest/gtest.h>

#include <ostream>

namespace albumhound {
namespace {

QString Host() { return QStringLiteral(ALBUMHOUND_SEARCH_HOST); }

QString Expected(const char* words_value, const char* fields) {
  return QStringLiteral("http://") + Host() +
         QStringLiteral("/freedb_search.php?words=") +
         QString::fromUtf8(words_value) + QStringLiteral("&allfields=NO") +
         QString::fromUtf8(fields) +
         QStringLiteral("&allcats=YES&grouping=none");
}

struct UrlCase {
  const char* words;  // UTF-8
  SearchMode mode;
  const char* words_value;
  const char* fields;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << '"' << c.words << "\" mode " << static_cast<int>(c.mode);
}

class BuildSearchUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BuildSearchUrlTest, BuildsFirstPageUrl) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(BuildSearchUrl(QString::fromUtf8(c.words), c.mode),
            Expected(c.words_value, c.fields));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSearchUrlTest,
    ::testing::Values(
        UrlCase{"pink floyd", SearchMode::kArtist, "pink+floyd",
                "&fields[]=artist"},
        UrlCase{"wall", SearchMode::kTitle, "wall", "&fields[]=title"},
        UrlCase{"wall", SearchMode::kNeither, "wall", ""},
        // Blanks the user typed at either end stay, as "+".
        UrlCase{" a b ", SearchMode::kArtist, "+a+b+", "&fields[]=artist"},
        // A typed "+" is not touched, so it equals a typed blank.
        UrlCase{"a+b", SearchMode::kArtist, "a+b", "&fields[]=artist"},
        // Only "#" is percent-encoded: it would end the query there.
        UrlCase{"r&b #1 ?=x%", SearchMode::kTitle, "r&b+%231+?=x%",
                "&fields[]=title"},
        UrlCase{"C#", SearchMode::kArtist, "C%23", "&fields[]=artist"},
        UrlCase{"## #", SearchMode::kArtist, "%23%23+%23", "&fields[]=artist"},
        UrlCase{"кино", SearchMode::kArtist, "кино", "&fields[]=artist"},
        UrlCase{"a\tb", SearchMode::kArtist, "a\tb", "&fields[]=artist"}));

TEST(PageUrlTest, AppendsPageAndFragment) {
  const QString first =
      BuildSearchUrl(QStringLiteral("x"), SearchMode::kArtist);
  EXPECT_EQ(PageUrl(first, 2), first + QStringLiteral("&page=2#fdbsr"));
  EXPECT_EQ(PageUrl(first, 12), first + QStringLiteral("&page=12#fdbsr"));
  EXPECT_EQ(PageUrl(first, 100), first + QStringLiteral("&page=100#fdbsr"));
  // A "#" of the words does not come before the page key.
  const QString sharp =
      PageUrl(BuildSearchUrl(QStringLiteral("C# #"), SearchMode::kArtist), 2);
  EXPECT_EQ(sharp.count(u'#'), 1);
  EXPECT_TRUE(sharp.endsWith(QStringLiteral("&grouping=none&page=2#fdbsr")));
}

struct HostCase {
  const char* url;
  const char* host;
  const char* object_name;
};

void PrintTo(const HostCase& c, std::ostream* os) {
  *os << '"' << c.url << '"';
}

class HostOfTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostOfTest, SplitsHostAndObjectName) {
  const HostCase& c = GetParam();
  EXPECT_EQ(HostOf(QByteArray(c.url)), QByteArray(c.host));
  EXPECT_EQ(ObjectNameOf(QByteArray(c.url)), QByteArray(c.object_name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostOfTest,
    ::testing::Values(
        HostCase{"http://www.freedb.org/freedb_search.php?words=a&page=2#fdbsr",
                 "www.freedb.org", "freedb_search.php?words=a&page=2#fdbsr"},
        HostCase{"host.example/path/x", "host.example", "path/x"},
        // No "/" at all: the whole URL is the host, nothing is left.
        HostCase{"host.example", "host.example", ""},
        HostCase{"http://host.example", "host.example", ""},
        HostCase{"http://host.example/", "host.example", ""},
        // A leading "/" leaves no host before it: the whole rest is taken.
        HostCase{"/path", "/path", ""},
        // The scheme is only looked for, then the first seven bytes go.
        HostCase{"ftp://h/x", "ftp:", "/h/x"}, HostCase{"", "", ""},
        // The object name follows the host where HostOf found it, also when
        // the host's letters occur earlier.
        HostCase{"http://a/a/b", "a", "a/b"}, HostCase{"http://h/x", "h", "x"},
        HostCase{"http://tp/x", "tp", "x"}));

TEST(HostOfTest, UrlFromBuildSearchUrl) {
  const QByteArray url =
      BuildSearchUrl(QStringLiteral("a b"), SearchMode::kTitle).toUtf8();
  EXPECT_EQ(HostOf(url), Host().toUtf8());
  EXPECT_EQ(ObjectNameOf(url),
            QByteArray("freedb_search.php?words=a+b&allfields=NO&fields[]="
                       "title&allcats=YES&grouping=none"));
}

}  // namespace
}  // namespace albumhound

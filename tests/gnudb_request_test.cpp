/*
 * Checks the addresses built for gnudb requests and the test that decides whether a contact
 * address may be used. The words and the contact come from the user, so the cases concentrate on
 * characters that have a meaning in a URL. The contact becomes part of the hello that a CDDB read
 * must carry, which is why it is both encoded there and judged beforehand.
 */
#include "search/gnudb_request.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayList>
#include <string>

#include "common/version.h"
#include "support/case_name.h"
#include "support/qt_printers.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(GnudbRequestTest, SearchWordsArePercentEncodedAndJoinedByPlus) {
  EXPECT_EQ(GnudbSearchUrl("http://www.gnudb.org", u"pink floyd"_s, 1),
            "http://www.gnudb.org/search/pink+floyd");
  // A blank is sent as "+", so a real plus has to become %2B. "/", "#" and "?" are encoded too, or
  // they would end the words early. The letter é goes out as its two UTF-8 bytes, C3 A9. The page
  // key appears from page 2 on.
  EXPECT_EQ(GnudbSearchUrl("http://h", u"a+b c&d/é #?"_s, 3),
            "http://h/search/a%2Bb+c%26d%2F%C3%A9+%23%3F?page=3");
}

TEST(GnudbRequestTest, EntryAndReadUrlsStayBelowTheBase) {
  EXPECT_EQ(GnudbEntryUrl("http://127.0.0.1:8000", u"rock"_s, u"920b810c"_s),
            "http://127.0.0.1:8000/gnudb/rock/920b810c");
  // Blanks around the address are trimmed before encoding, as a "+" at either end would shift the
  // words of the hello.
  EXPECT_EQ(
      GnudbReadUrl("http://h", u"rock"_s, u"920b810c"_s, " joe+x@example.org "),
      "http://h/~cddb/cddb.cgi?cmd=cddb+read+rock+920b810c"
      "&hello=joe%2Bx%40example.org+localhost+Albumhound+" +
          QByteArray(kVersion) + "&proto=6");
  // An address cannot add query keys or words to the hello.
  EXPECT_EQ(GnudbReadUrl("http://h", u"rock"_s, u"0000000a"_s, "a&b=c d@e")
                .split('&')
                .size(),
            3);
}

struct ContactCase {
  std::string name;
  QByteArray contact;
  bool usable;
};

class UsableContactTest : public ::testing::TestWithParam<ContactCase> {};

TEST_P(UsableContactTest, TellsAnAddress) {
  EXPECT_EQ(IsUsableContact(GetParam().contact), GetParam().usable);
}

// Blanks around an address pass because the read URL trims them, but a blank inside would split
// the hello. The line break is refused even after a good address.
INSTANTIATE_TEST_SUITE_P(
    Contacts, UsableContactTest,
    ::testing::Values(ContactCase{"address", "me@example.org", true},
                      ContactCase{"blanks_around", "  me@example.org ", true},
                      ContactCase{"empty", "", false},
                      ContactCase{"blank", "   ", false},
                      ContactCase{"no_at", "me.example.org", false},
                      ContactCase{"no_name", "@example.org", false},
                      ContactCase{"no_domain", "me@", false},
                      ContactCase{"two_ats", "a@b@c", false},
                      ContactCase{"inner_blank", "me @example.org", false},
                      ContactCase{"line_break", "me@example.org\r\nX", false}),
    testing::CaseName());

}  // namespace
}  // namespace albumhound

/*
 * Tests the settings file in both directions: LoadSettings from hand-written bytes, and
 * SaveSettings down to the exact bytes and to what is left in the folder when a write fails. One
 * fixture supplies a temporary folder, a password key inside it, column widths and a history list,
 * and the parameterized suites derive from it. Load tests start from a state unlike the defaults,
 * so a field that is kept, zeroed or reset to its default can be told apart. The password tests
 * cover the protected Base64 form, the older number list, and values that must read as empty.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <utility>

#include "common/code_page.h"
#include "support/case_name.h"
#include "support/failing_file_calls.h"
#include "support/fake_search_window.h"
#include "support/qt_printers.h"
#include "support/save_targets.h"

namespace albumhound {

// The password is shown only by its length, also in test output.
static void PrintTo(const Settings& s, std::ostream* os) {
  *os << "{Filter=" << s.Filter << " MaxAlbumCheck=" << s.MaxAlbumCheck
      << " MaxAlbum=" << s.MaxAlbum << " DefaultConnect=" << s.DefaultConnect
      << " Proxi=\"" << s.Proxi.toStdString() << "\" Port=\""
      << s.Port.toStdString() << "\" User=\"" << s.User.toStdString()
      << "\" Bypass=\"" << s.Bypass.toStdString() << "\" Pass=<"
      << s.Pass.size() << " bytes> Font=\"" << s.Font.toStdString()
      << "\" FontSize=" << s.FontSize << " Bold=" << s.Bold
      << " Source=" << static_cast<int>(s.Source) << " MusicBrainzUrl=\""
      << s.MusicBrainzUrl.toStdString()
      << "\" MusicBrainzRate=" << s.MusicBrainzRate << " Contact=\""
      << s.Contact.toStdString() << "\"}";
}

namespace {

// Holds four widths in memory and logs the column of each SetWidth call. The log shows whether a
// load touched a column at all, which the widths alone cannot show when the same value is written
// again.
class Columns : public ColumnWidths {
 public:
  explicit Columns(std::array<int, 4> widths) : widths_(widths) {}
  int Width(int column) const override {
    return column >= 0 && column < 4 ? widths_[column] : 0;
  }
  void SetWidth(int column, int width) override {
    // Logged before the range check, so a call for a column outside 0 to 3 is seen too although it
    // changes no width.
    set_columns.append(column);
    if (column >= 0 && column < 4) widths_[column] = width;
  }
  std::array<int, 4> widths() const { return widths_; }

  QList<int> set_columns;

 private:
  std::array<int, 4> widths_;
};

using History = testing::FakeHistoryList;

QByteArray Utf8(const char* text) { return QByteArray(text); }

// State before a load, different from what the files below set.
Settings Before() {
  // Filter, MaxAlbum, FontSize, Contact and the other fields not named here keep their defaults.
  // Contact is thus the default in each load case that does not set it.
  Settings s;
  s.Proxi = "old proxy";
  s.Port = "3128";
  s.User = "old user";
  s.Bypass = "old bypass";
  s.Pass = "old pass";
  s.Font = "Old Font";
  s.Source = SearchSource::kMusicBrainz;
  s.MusicBrainzUrl = "http://old.mirror";
  s.MusicBrainzRate = 9;
  return s;
}

// What an empty file makes of Before(): the integers become 0, the password
// empty, the source keys their defaults, everything else stays.
Settings AfterEmptyFile() {
  Settings s = Before();
  s.MaxAlbum = 0;
  s.FontSize = 0;
  s.Pass.clear();
  // Taken from a fresh object rather than written out, so the expected values follow the defaults
  // if those change.
  const Settings defaults;
  s.Source = defaults.Source;
  s.MusicBrainzUrl = defaults.MusicBrainzUrl;
  s.MusicBrainzRate = defaults.MusicBrainzRate;
  return s;
}

// Each test gets its own folder and key. The helpers take an empty path to mean Albumhound.ini in
// that folder, and Load and Save pass the same columns_, history_ and protection_, so state left
// by one call is seen by the next in the same test.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Texts below are UTF-8 whatever the locale; a test that needs another
  // code page sets it and puts UTF-8 back.
  static void SetUpTestSuite() { SetCodePageForTesting("UTF-8"); }
  static void TearDownTestSuite() { SetCodePageForTesting({}); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is written under an
    // invalid path.
    ASSERT_TRUE(dir_.isValid());
    history_.entries = {QStringLiteral("old 1"), QStringLiteral("old 2")};
  }

  QString Path(const char* name = "Albumhound.ini") const {
    return dir_.path() + QLatin1Char('/') + QLatin1String(name);
  }

  void Write(const QByteArray& bytes, const QString& path = {}) {
    QFile file(path.isEmpty() ? Path() : path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  QByteArray Read(const QString& path = {}) const {
    QFile file(path.isEmpty() ? Path() : path);
    // A file that cannot be opened reads the same as an empty one; a test that must tell them
    // apart has to check that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void Load(Settings& settings, const QString& path = {}) {
    LoadSettings(path.isEmpty() ? Path() : path, settings, columns_, history_,
                 protection_);
  }

  bool Save(const Settings& settings, const QString& path = {},
            QString* error = nullptr) {
    return SaveSettings(path.isEmpty() ? Path() : path, settings, columns_,
                        history_, protection_, error);
  }

  // The value of the first line of `key` in the saved file.
  QByteArray SavedValue(const QByteArray& key) const {
    // Splitting at LF leaves the CR at the end of each piece, so this works only on files written
    // with CR LF. For "Font=Tahoma\r" the slice from 5 gives "Tahoma\r" and chopping one byte
    // gives "Tahoma". Including the '=' in the match keeps "Font" from finding the FontSize line.
    for (const QByteArray& line : Read().split('\n')) {
      if (line.startsWith(key + '=')) {
        return line.sliced(key.size() + 1).chopped(1);  // the CR
      }
    }
    // Not fatal: the test goes on with an empty value, but is still marked as failed.
    ADD_FAILURE() << "no line " << key.constData();
    return {};
  }

  // Must stay ahead of protection_, whose initializer reads the folder's path. Members are built
  // in the order of declaration and destroyed in reverse, so the folder also outlives the object
  // that keeps its key there.
  QTemporaryDir dir_;
  SodiumDataProtection protection_{dir_.path() + QStringLiteral("/key")};
  Columns columns_{{300, 40, 50, 60}};
  History history_;
};

TEST(SettingsDefaultsTest, HoldTheDocumentedValues) {
  const Settings s;
  EXPECT_FALSE(s.Filter);
  EXPECT_TRUE(s.MaxAlbumCheck);
  EXPECT_EQ(s.MaxAlbum, 20);
  EXPECT_TRUE(s.DefaultConnect);
  EXPECT_EQ(s.Proxi, QByteArray());
  EXPECT_EQ(s.Port, QByteArray());
  EXPECT_EQ(s.User, QByteArray());
  EXPECT_EQ(s.Bypass, QByteArray());
  EXPECT_EQ(s.Pass, QByteArray());
  EXPECT_EQ(s.Font, QByteArray("Tahoma"));
  EXPECT_EQ(s.FontSize, 11);
  EXPECT_FALSE(s.Bold);
  // The CD database's web search is gone: new users get MusicBrainz.
  EXPECT_EQ(s.Source, SearchSource::kMusicBrainz);
  EXPECT_EQ(s.MusicBrainzUrl, QByteArray("https://musicbrainz.org"));
  EXPECT_EQ(s.MusicBrainzRate, 1);
  // Compared with the function's result and not with a fixed text, so the test holds for whatever
  // contact is built in.
  EXPECT_EQ(s.Contact, BuiltInContact());
}

struct LoadCase {
  // Becomes part of the test's name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  const char* file;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*expect)(Settings&);  // applied to AfterEmptyFile()
};

// Without this, a failing test would print the struct as raw bytes, which are mostly pointers.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Each row edits the result of an empty file, so an empty lambda means that nothing in the text
// was accepted. Keys must match exactly, case and blanks included, and end at the '='.
const LoadCase kLoadCases[] = {
    {"empty", "", [](Settings&) {}},
    {"check_then_limit", "MaxAlbumCheck=0\r\nMaxAlbum=35\r\n",
     [](Settings& s) {
       // MaxAlbum is a prefix of MaxAlbumCheck. A match on the prefix alone would take the first
       // line for the limit and read 0 instead of 35; the next row has the lines the other way
       // round.
       s.MaxAlbumCheck = false;
       s.MaxAlbum = 35;
     }},
    {"limit_then_check", "MaxAlbum=35\r\nMaxAlbumCheck=0\r\n",
     [](Settings& s) {
       s.MaxAlbumCheck = false;
       s.MaxAlbum = 35;
     }},
    {"first_key_wins",
     "Filter=1\r\nFilter=0\r\nProxi=first\r\nProxi=second\r\n",
     [](Settings& s) {
       // For a repeated key the first line counts, for flags and texts alike: the later Filter=0
       // does not undo Filter=1.
       s.Filter = true;
       s.Proxi = "first";
     }},
    {"blank_before_key", " Filter=1\r\n Proxi=x\r\n", [](Settings&) {}},
    {"lower_case_key", "filter=1\r\nPROXI=x\r\nfontsize=9\r\n",
     [](Settings&) {}},
    {"blank_before_equals", "Filter =1\r\nProxi =x\r\n", [](Settings&) {}},
    {"key_alone", "Filter\r\nProxi\r\n", [](Settings&) {}},
    {"text_with_equals", "Proxi=a=b\r\n", [](Settings& s) { s.Proxi = "a=b"; }},
    {"text_keeps_blanks", "Proxi= host:8080 \r\n",
     [](Settings& s) { s.Proxi = " host:8080 "; }},
    {"empty_text", "Proxi=\r\nFont=\r\n",
     [](Settings& s) {
       // A key with nothing after the '=' empties the text, unlike a missing key, which leaves it
       // as it was. An empty Font is not replaced by the default font.
       s.Proxi.clear();
       s.Font.clear();
     }},
    {"integer_with_unit", "FontSize=12px\r\n",
     [](Settings& s) { s.FontSize = 12; }},
    {"integer_after_blank", "FontSize= 12\r\nMaxAlbum=x5\r\n",
     [](Settings&) {}},
    {"signed_integers", "MaxAlbum=-7\r\nFontSize=+9\r\n",
     [](Settings& s) {
       // Integers take a sign and stop at the first character that is not a digit, so "12px" above
       // is 12. A leading blank or letter gives 0, so " 12" and "x5" leave the zeros of the empty
       // file.
       s.MaxAlbum = -7;
       s.FontSize = 9;
     }},
    {"flag_01", "Bold=01\r\n", [](Settings& s) { s.Bold = true; }},
    {"flag_plus_1", "Bold=+1\r\nFilter=1 yes\r\n",
     [](Settings& s) {
       // A flag is read as an integer and is on only when that is exactly 1. "01", "+1" and "1
       // yes" all come to 1, while "true" comes to 0 and "2" stays 2, so the next row expects both
       // flags off.
       s.Bold = true;
       s.Filter = true;
     }},
    {"flag_true_and_2", "DefaultConnect=true\r\nMaxAlbumCheck=2\r\n",
     [](Settings& s) {
       // Both flags are on in Before(), so off here proves that the value was read and not
       // skipped.
       s.DefaultConnect = false;
       s.MaxAlbumCheck = false;
     }},
    {"flag_empty", "DefaultConnect=\r\n",
     [](Settings& s) { s.DefaultConnect = false; }},
    {"lf_only_lines", "Proxi=a\nPort=8080\nFilter=1\n",
     [](Settings& s) {
       s.Proxi = "a";
       s.Port = "8080";
       s.Filter = true;
     }},
    {"lf_only_every_key", "Filter=1\nMaxAlbum=5\n",
     [](Settings& s) {
       s.Filter = true;
       s.MaxAlbum = 5;
     }},
    {"cr_alone_ends_line", "Filter=1\rMaxAlbum=5\r",
     [](Settings& s) {
       s.Filter = true;
       s.MaxAlbum = 5;
     }},
    {"lf_before_cr_lf", "Proxi=x\n\r\nPort=1\r\n",
     [](Settings& s) {
       // The LF ends Proxi and the CR LF after it ends an empty line, which is passed over; Port
       // is still found.
       s.Proxi = "x";
       s.Port = "1";
     }},
    {"one_lf_skipped_per_cr", "Proxi=x\r\n\nPort=1\r\r\nUser=u",
     [](Settings& s) {
       s.Proxi = "x";  // then an empty line
       s.Port = "1";
       s.User = "u";
     }},
    {"no_final_line_end", "Font=Arial", [](Settings& s) { s.Font = "Arial"; }},
    {"source_keys",
     "Source=1\r\nMusicBrainzUrl=http://127.0.0.1:8000\r\n"
     "MusicBrainzRate=25\r\n",
     [](Settings& s) {
       // The row for values out of range shows the other side: 3 as a source, a blank URL and a
       // rate of 0 are each replaced by the default, as is a rate of -4 further down.
       s.Source = SearchSource::kMusicBrainz;
       s.MusicBrainzUrl = "http://127.0.0.1:8000";
       s.MusicBrainzRate = 25;
     }},
    {"source_freedb_kept", "Source=0\r\n",
     [](Settings& s) { s.Source = SearchSource::kCdDatabase; }},
    {"contact", "Contact=me@example.org\r\n",
     [](Settings& s) { s.Contact = "me@example.org"; }},
    {"contact_empty", "Contact=\r\n", [](Settings& s) { s.Contact = ""; }},
    {"source_keys_out_of_range",
     "Source=3\r\nMusicBrainzUrl= \r\nMusicBrainzRate=0\r\nGnudbUrl= \r\n",
     [](Settings&) {}},
    {"source_gnudb", "Source=2\r\nGnudbUrl=http://127.0.0.1:8000\r\n",
     [](Settings& s) {
       s.Source = SearchSource::kGnudb;
       s.GnudbUrl = "http://127.0.0.1:8000";
     }},
    {"source_keys_garbled", "Source=x1\r\nMusicBrainzRate=-4\r\n",
     [](Settings&) {}},
    {"source_key_prefix", "Source1=1\r\nMusicBrainzRate10=5\r\n",
     [](Settings&) {}},
    {"unknown_keys", "Foo=1\r\n=2\r\nPassword=x\r\nFilterX=1\r\n",
     [](Settings&) {}},
    {"every_key",
     "Filter=1\r\nMaxAlbumCheck=0\r\nMaxAlbum=99\r\nDefaultConnect=0\r\n"
     "Proxi=p\r\nPort=81\r\nUser=u\r\nBypass=b;c\r\nPass=\r\nFont=F\r\n"
     "FontSize=-8\r\nBold=1\r\n",
     [](Settings& s) {
       // One line for each of the twelve older keys. Pass is present but empty, which gives the
       // same empty password as leaving it out, so the lambda does not mention it.
       s.Filter = true;
       s.MaxAlbumCheck = false;
       s.MaxAlbum = 99;
       s.DefaultConnect = false;
       s.Proxi = "p";
       s.Port = "81";
       s.User = "u";
       s.Bypass = "b;c";
       s.Font = "F";
       s.FontSize = -8;
       s.Bold = true;
     }},
};

class LoadTest : public SettingsFileTest,
                 public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, SetsTheFields) {
  Write(GetParam().file);
  // Built from AfterEmptyFile() and not from Before(), because loading any existing file first
  // zeroes the integers and clears the password where their keys are absent.
  Settings expected = AfterEmptyFile();
  GetParam().expect(expected);
  Settings settings = Before();
  Load(settings);
  EXPECT_EQ(settings, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SettingsFileTest, NoFileChangesNothing) {
  // A folder in place of the file counts as no file. Neither path may zero the integers or clear
  // the history, which an existing but empty file does.
  for (const QString& path : {Path("missing.ini"), dir_.path()}) {
    Settings settings = Before();
    Load(settings, path);
    EXPECT_EQ(settings, Before()) << path.toStdString();
    EXPECT_TRUE(columns_.set_columns.isEmpty());
    EXPECT_EQ(history_.entries,
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
  }
  // Loading must not create the file it looked for.
  EXPECT_FALSE(QFile::exists(Path("missing.ini")));
}

TEST_F(SettingsFileTest, EmptyFileClearsHistoryButKeepsWidths) {
  Write({});
  Settings settings = Before();
  Load(settings);
  EXPECT_EQ(settings, AfterEmptyFile());
  // Widths have no reset value: with no ColWidth lines, SetWidth is not called and the columns
  // keep their size.
  EXPECT_TRUE(columns_.set_columns.isEmpty());
  EXPECT_TRUE(history_.entries.isEmpty());
}

TEST_F(SettingsFileTest, UnreadableFileCountsAsEmpty) {
  // A pipe exists but is not read (reading it would block).
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path()).constData(), 0600), 0);
  Settings settings = Before();
  Load(settings);
  // The outcome is that of an empty file and not of a missing one: integers drop to 0 and the
  // history is cleared.
  EXPECT_EQ(settings, AfterEmptyFile());
  EXPECT_TRUE(history_.entries.isEmpty());
}

TEST_F(SettingsFileTest, OnlyPositiveWidthsAreApplied) {
  // From {300, 40, 50, 60} only column 1 changes. 0 and -5 are refused, and ColWidth0 is not a
  // known key, so column 0 stays at 300.
  Write("ColWidth1=75\r\nColWidth2=0\r\nColWidth3=-5\r\nColWidth0=99\r\n");
  Settings settings;
  Load(settings);
  EXPECT_EQ(columns_.widths(), (std::array<int, 4>{300, 75, 50, 60}));
  EXPECT_EQ(columns_.set_columns, QList<int>{1});

  // Widths follow the integer rule: "abc" is 0 and is refused, "12px" is 12 and is applied. Column
  // 1 still has the 75 of the first load, as this file does not mention it.
  Write("ColWidth2=abc\r\nColWidth3=12px\r\n");
  Load(settings);
  EXPECT_EQ(columns_.widths(), (std::array<int, 4>{300, 75, 50, 12}));
}

struct HistoryCase {
  const char* name;
  const char* file;
  // The whole list after the load. The fixture starts with two old entries, so a row that expects
  // an empty list also shows that those were removed.
  QStringList expected;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class HistoryLoadTest : public SettingsFileTest,
                        public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryLoadTest, RefillsTheList) {
  Write(GetParam().file);
  Settings settings;
  Load(settings);
  EXPECT_EQ(history_.entries, GetParam().expected);
}

// ComboCount alone sets the length of the list. With a count of 3 and no item1, the middle entry
// is an empty string and item2 keeps its place; with a count of 2, item2 is ignored. A count that
// is missing, zero or negative gives an empty list. Lines may come in any order, since items are
// looked up by number.
INSTANTIATE_TEST_SUITE_P(
    Files, HistoryLoadTest,
    ::testing::Values(
        HistoryCase{"missing_entry_is_empty",
                    "ComboCount=3\r\nitem0=a\r\nitem2=c\r\n",
                    {QStringLiteral("a"), QString(), QStringLiteral("c")}},
        HistoryCase{"count_limits",
                    "ComboCount=2\r\nitem0=a\r\nitem1=b\r\nitem2=c",
                    {QStringLiteral("a"), QStringLiteral("b")}},
        HistoryCase{"zero_count", "ComboCount=0\r\nitem0=a\r\n", {}},
        HistoryCase{"negative_count", "ComboCount=-2\r\nitem0=a\r\n", {}},
        HistoryCase{"no_count", "item0=a\r\n", {}},
        HistoryCase{"any_order_first_wins",
                    "item1=b\r\nitem0=a\r\nComboCount=2\r\nitem0=z\r\n",
                    {QStringLiteral("a"), QStringLiteral("b")}},
        HistoryCase{"text_as_is",
                    "ComboCount=1\r\nitem0= x = y \r\n",
                    {QStringLiteral(" x = y ")}},
        HistoryCase{"more_than_ten",
                    "ComboCount=12\r\nitem0=0\r\nitem11=11\r\n",
                    {QStringLiteral("0"),
                     {},
                     {},
                     {},
                     {},
                     {},
                     {},
                     {},
                     {},
                     {},
                     {},
                     QStringLiteral("11")}},
        HistoryCase{"utf8",
                    "ComboCount=1\r\nitem0=\xC3\x84rger \xD0\xAF\r\n",
                    {QStringLiteral("Ärger Я")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, HugeHistoryCountIsCapped) {
  // A count of 2147483647 would ask for that many entries if it were believed. The list stops at
  // kMaxHistoryRead: item999 is the last one read, and item1000 must not appear.
  Write("ComboCount=2147483647\r\nitem0=a\r\nitem999=z\r\nitem1000=never\r\n");
  Settings settings;
  Load(settings);
  ASSERT_EQ(history_.entries.size(), kMaxHistoryRead);
  EXPECT_EQ(history_.entries.first(), QStringLiteral("a"));
  EXPECT_EQ(history_.entries.last(), QStringLiteral("z"));
}

TEST_F(SettingsFileTest, HistoryUsesTheSystemCodePage) {
  // In this code page each of the six letters takes one byte, where UTF-8 would take two. The
  // checks below are non-fatal, so the line that puts UTF-8 back is reached even when one fails;
  // otherwise later tests would run with the wrong code page.
  SetCodePageForTesting("windows-1251");
  history_.entries = {QStringLiteral("Привет")};
  Save(Settings());
  EXPECT_EQ(SavedValue("item0"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
  history_.entries.clear();
  Settings settings;
  Load(settings);
  EXPECT_EQ(history_.entries, QStringList{QStringLiteral("Привет")});
  SetCodePageForTesting("UTF-8");
}

// Compares the complete text, because the order of the keys and the CR LF after each line are part
// of what is promised. A new key has to be added to the expected texts here.
TEST_F(SettingsFileTest, SaveWritesEveryKeyInOrder) {
  Settings s;
  s.Filter = true;
  s.MaxAlbumCheck = false;
  s.MaxAlbum = -3;
  s.DefaultConnect = false;
  s.Proxi = "proxy.local";
  s.Port = "8080";
  s.User = "me";
  s.Bypass = "*.lan;<local>";
  s.Font = "DejaVu Sans";
  s.Source = SearchSource::kCdDatabase;
  s.Contact = "me@example.org";
  s.FontSize = 14;
  s.Bold = true;
  // Column 0 is never stored: the keys start at ColWidth1, so the 300 does not occur in the file.
  columns_ = Columns({300, 45, 60, 75});
  history_.entries = {QStringLiteral("Pink Floyd"), QStringLiteral("Queen")};
  Save(s);
  EXPECT_EQ(
      Read().toStdString(),
      "Filter=1\r\nMaxAlbumCheck=0\r\nMaxAlbum=-3\r\nDefaultConnect=0\r\n"
      "Proxi=proxy.local\r\nPort=8080\r\nUser=me\r\n"
      "Bypass=*.lan;<local>\r\nPass=\r\nFont=DejaVu Sans\r\n"
      "FontSize=14\r\nBold=1\r\nColWidth1=45\r\nColWidth2=60\r\n"
      "ColWidth3=75\r\nComboCount=2\r\nitem0=Pink Floyd\r\n"
      "item1=Queen\r\nSource=0\r\nMusicBrainzUrl=https://musicbrainz.org\r\n"
      "MusicBrainzRate=1\r\nContact=me@example.org\r\n"
      "GnudbUrl=http://www.gnudb.org\r\n");

  // columns_ keeps its widths from the first save, so 45, 60 and 75 appear again among the default
  // settings. With no history there are no item lines, only ComboCount=0.
  history_.entries.clear();
  Save(Settings());
  EXPECT_EQ(Read().toStdString(),
            "Filter=0\r\nMaxAlbumCheck=1\r\nMaxAlbum=20\r\nDefaultConnect=1\r\n"
            "Proxi=\r\nPort=\r\nUser=\r\nBypass=\r\nPass=\r\nFont=Tahoma\r\n"
            "FontSize=11\r\nBold=0\r\nColWidth1=45\r\nColWidth2=60\r\n"
            "ColWidth3=75\r\nComboCount=0\r\nSource=1\r\n"
            "MusicBrainzUrl=https://musicbrainz.org\r\nMusicBrainzRate=1\r\n"
            "Contact=" +
                BuiltInContact().toStdString() +
                "\r\nGnudbUrl=http://www.gnudb.org\r\n");

  // The source keys come after every key of the older file.
  Settings mb;
  mb.Source = SearchSource::kMusicBrainz;
  mb.MusicBrainzUrl = "http://127.0.0.1:8000/mb";
  mb.MusicBrainzRate = 50;
  // CR and LF each turn into one blank, so the saved value has two blanks before the X.
  mb.Contact = "a@b.c\r\nX: 1";  // a line break cannot start a key
  Save(mb);
  EXPECT_TRUE(Read().endsWith(
      "ComboCount=0\r\nSource=1\r\nMusicBrainzUrl=http://127.0.0.1:8000/mb"
      "\r\nMusicBrainzRate=50\r\nContact=a@b.c  X: 1\r\n"
      "GnudbUrl=http://www.gnudb.org\r\n"))
      << Read().constData();
  // Only the file itself (and the key folder) is left in the folder.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Albumhound.ini")});
}

TEST_F(SettingsFileTest, SavesAtMostTenHistoryEntries) {
  history_.entries.clear();
  // Entries 0 to 9 are kept and the last two are dropped, so the list's front is what survives.
  for (int i = 0; i < 12; ++i) history_.entries.append(QString::number(i));
  Save(Settings());
  QByteArray tail = "ComboCount=10\r\n";
  for (int i = 0; i < 10; ++i) {
    tail +=
        "item" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
  }
  // Joining "Source=" to the tail proves that item9 is followed directly by the next key, with no
  // eleventh item between them.
  EXPECT_TRUE(Read().contains(tail + "Source=")) << Read().constData();
  EXPECT_FALSE(Read().contains("item10"));
}

TEST_F(SettingsFileTest, RoundTripKeepsEverything) {
  Settings s;
  s.Filter = true;
  s.MaxAlbum = 7;
  s.DefaultConnect = false;
  // The values are chosen to break a careless reader: blanks at the start or end, '=' inside a
  // text, a FontSize of 0 and an empty history entry must all come back unchanged.
  s.Proxi = " 10.0.0.1";
  s.Port = "3128 ";
  s.User = "Jürgen";
  s.Bypass = "a=b;c";
  // Holds bytes above 0x7F as well as '=' and '-', which have a meaning of their own in the two
  // stored password forms.
  s.Pass = Utf8("p\xC3\xA4ss=-");
  s.Font = "Noto Sans";
  s.FontSize = 0;
  s.Bold = true;
  s.Source = SearchSource::kMusicBrainz;
  s.MusicBrainzUrl = "http://10.0.0.2:5000";
  s.MusicBrainzRate = 3;
  s.GnudbUrl = "http://10.0.0.3:5001";
  columns_ = Columns({300, 41, 52, 63});
  history_.entries = {QStringLiteral("Ärger"), QString(),
                      QStringLiteral("a = b")};
  Save(s);

  Settings loaded = Before();
  // Loads into separate objects with other contents, so nothing can pass merely because it was
  // left over from saving. Column 0 must stay 0, as its width is not in the file.
  Columns columns({0, 1, 1, 1});
  History history;
  history.entries = {QStringLiteral("stale")};
  LoadSettings(Path(), loaded, columns, history, protection_);
  EXPECT_EQ(loaded, s);
  EXPECT_EQ(columns.widths(), (std::array<int, 4>{0, 41, 52, 63}));
  EXPECT_EQ(history.entries, history_.entries);
}

TEST_F(SettingsFileTest, UnknownAndRepeatedLinesAreGoneAfterSave) {
  // Three lines should vanish: Foo is unknown, the second Filter loses to the first, and item7
  // lies beyond a count of 1.
  Write(
      "Foo=bar\r\nFilter=1\r\nFilter=0\r\nComboCount=1\r\nitem0=a\r\n"
      "item7=x\r\n");
  Settings settings;
  Load(settings);
  Save(settings);
  const QByteArray after_load_and_save = Read();
  // The same state saved to a new file must give the same bytes, which shows that a save writes
  // from memory and carries nothing over from the file it replaces.
  Save(settings, Path("fresh.ini"));
  EXPECT_EQ(after_load_and_save, Read(Path("fresh.ini")));
  EXPECT_FALSE(after_load_and_save.contains("Foo"));
  EXPECT_FALSE(after_load_and_save.contains("item7"));
  EXPECT_TRUE(after_load_and_save.startsWith("Filter=1\r\n"));
}

struct LineEndCase {
  const char* name;
  // For "\n\r" the LF ends the line and the CR ends an empty one, so the pair needs no rule of its
  // own.
  const char* end;  // after each of the three lines
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class LineEndTest : public SettingsFileTest,
                    public ::testing::WithParamInterface<LineEndCase> {};

// A file from another editor ends its lines in LF alone, or in a mix.
TEST_P(LineEndTest, EveryLineIsRead) {
  const QByteArray end = GetParam().end;
  Write("Filter=1" + end + "MaxAlbum=5" + end + "Proxi=p" + end);
  // The integers and texts set by the file differ from those in Before(), so a line that was
  // missed shows up.
  Settings loaded = Before();
  Load(loaded);
  EXPECT_TRUE(loaded.Filter);
  EXPECT_EQ(loaded.MaxAlbum, 5);
  EXPECT_EQ(loaded.Proxi, QByteArray("p"));
}

INSTANTIATE_TEST_SUITE_P(Ends, LineEndTest,
                         ::testing::Values(LineEndCase{"cr_lf", "\r\n"},
                                           LineEndCase{"lf", "\n"},
                                           LineEndCase{"cr", "\r"},
                                           LineEndCase{"lf_cr", "\n\r"},
                                           LineEndCase{"blank_lines", "\n\n"}),
                         testing::CaseName());

TEST_F(SettingsFileTest, MixedLineEndsAreReadAndCrLfIsWritten) {
  // One text with four kinds of line end: LF, CR LF, CR and LF CR. The last line has none and must
  // still be read.
  Write("Filter=1\nMaxAlbum=5\r\nProxi=p\rPort=81\n\rUser=u");
  Settings loaded = Before();
  Load(loaded);
  EXPECT_TRUE(loaded.Filter);
  EXPECT_EQ(loaded.MaxAlbum, 5);
  EXPECT_EQ(loaded.Proxi, QByteArray("p"));
  EXPECT_EQ(loaded.Port, QByteArray("81"));
  EXPECT_EQ(loaded.User, QByteArray("u"));
  ASSERT_TRUE(Save(loaded));
  const QByteArray saved = Read();
  // Equal counts here and on the next line mean that no LF and no CR stands outside a CR LF pair.
  EXPECT_EQ(saved.count('\n'), saved.count("\r\n"));
  EXPECT_EQ(saved.count('\r'), saved.count("\r\n"));
  EXPECT_TRUE(saved.endsWith("\r\n"));
}

// The Exceptions field holds several lines; as line breaks they would cut
// the value and start lines of their own, so they are written as blanks,
// which separate bypass entries just as well.
TEST_F(SettingsFileTest, LineBreaksInsideValuesAreWrittenAsBlanks) {
  Settings s;
  // The CR LF becomes two blanks and the single LF and CR one each. Left as line breaks,
  // "FontSize=99" would start a line ahead of the real FontSize=7 and win, since the first line of
  // a key counts.
  s.Bypass = "a.lan\r\nb.lan\nc.lan\rFontSize=99";
  s.User = "one\ntwo";
  s.FontSize = 7;
  ASSERT_TRUE(Save(s));
  Settings loaded;
  Load(loaded);
  EXPECT_EQ(loaded.Bypass, QByteArray("a.lan  b.lan c.lan FontSize=99"));
  EXPECT_EQ(loaded.User, QByteArray("one two"));
  EXPECT_EQ(loaded.FontSize, 7);
  EXPECT_EQ(loaded.Font, s.Font);
}

TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFile) {
  const QByteArray old = "Filter=1\r\nMaxAlbum=5\r\n";
  Write(old);
  struct rlimit limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Writes beyond 16 bytes fail (EFBIG instead of the signal).
  struct rlimit small = limit;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards without special rights.
  small.rlim_cur = 16;
  // By default this signal ends the process. When it is ignored, the write returns an error
  // instead, which the save can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  // The result is stored and checked later, because the limit holds for the whole process: it has
  // to be lifted before assertions print or other files are written.
  const bool saved = Save(Settings(), {}, &error);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  EXPECT_TRUE(
      error.startsWith(QStringLiteral("Cannot save the settings ") + Path()))
      << error.toStdString();
  EXPECT_EQ(Read(), old);
  // Hidden files are listed too, so a temporary file left behind by the failed save would be
  // found.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Albumhound.ini")});
}

// A step of the save to break and the errno it should report. The error's text must then appear in
// the message.
struct WriteFailureCase {
  const char* name;
  testing::FailPoint point;
  int error;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public SettingsFileTest,
                        public ::testing::WithParamInterface<WriteFailureCase> {
};

TEST_P(SaveFailureTest, KeepsTheOldFileAndNamesTheReason) {
  const QByteArray old = "Filter=1\r\nMaxAlbum=5\r\n";
  Write(old);
  QString error;
  {
    // The inner block ends the life of calls before the old file is read back and the folder is
    // listed.
    testing::FailingFileCalls calls(GetParam().point, GetParam().error);
    EXPECT_FALSE(Save(Settings(), {}, &error));
  }
  // The full message is compared: the fixed text, the path, a colon and the system's wording for
  // the errno. The wording is fetched at run time, as it depends on the platform and the locale.
  EXPECT_EQ(error, QStringLiteral("Cannot save the settings ") + Path() +
                       QStringLiteral(": ") +
                       QString::fromLocal8Bit(std::strerror(GetParam().error)));
  EXPECT_EQ(Read(), old);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Albumhound.ini")});
}

// The rows follow a save from opening the new file to renaming it. Whichever step fails, the old
// file must be intact, so it may be replaced only after write, fsync and close have all succeeded.
INSTANTIATE_TEST_SUITE_P(
    Points, SaveFailureTest,
    ::testing::Values(
        WriteFailureCase{"Open", testing::FailPoint::kOpen, EROFS},
        WriteFailureCase{"DiskFull", testing::FailPoint::kFirstWrite, ENOSPC},
        WriteFailureCase{"ShortWriteThenFull", testing::FailPoint::kShortWrite,
                         ENOSPC},
        WriteFailureCase{"Fsync", testing::FailPoint::kFsync, EIO},
        WriteFailureCase{"Close", testing::FailPoint::kClose, EDQUOT},
        WriteFailureCase{"Rename", testing::FailPoint::kRename, EACCES}),
    testing::CaseName());

// It holds the proxy user and the protected password.
TEST_F(SettingsFileTest, NewFileIsPrivate) {
  ASSERT_TRUE(Save(Settings()));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, SaveIntoMissingFolderWritesNothing) {
  const QString path = Path("no/such/folder/Albumhound.ini");
  QString error;
  EXPECT_FALSE(Save(Settings(), path, &error));
  EXPECT_TRUE(
      error.startsWith(QStringLiteral("Cannot save the settings ") + path))
      << error.toStdString();
  EXPECT_FALSE(QFile::exists(path));
  // The topmost missing folder is checked, so a save that created part of the path before failing
  // would be caught.
  EXPECT_FALSE(QDir(Path("no")).exists());
}

struct SaveTargetCase {
  const char* name;
  testing::TargetKind kind;
};

void PrintTo(const SaveTargetCase& c, std::ostream* os) { *os << c.name; }

class SaveTargetKindTest
    : public SettingsFileTest,
      public ::testing::WithParamInterface<SaveTargetCase> {};

// The new file is renamed over the old one, which would put a plain file in
// place of a FIFO or a folder; looked at without opening, so nothing blocks.
TEST_P(SaveTargetKindTest, OnlyARegularFileIsReplaced) {
  const testing::TargetKind kind = GetParam().kind;
  // Puts an object of the given kind at the path the save will use; if that fails, there is
  // nothing to test.
  ASSERT_TRUE(testing::MakeTarget(Path(), kind));
  Settings settings;
  settings.Font = "Saved Font";
  QString error;
  const bool saved = Save(settings, {}, &error);
  if (testing::IsRefusedKind(kind)) {
    EXPECT_FALSE(saved);
    // The prefix stops at the opening bracket because what follows it differs with the kind of
    // object.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot save the settings ") +
                                 Path() +
                                 QStringLiteral(": not a regular file (")))
        << error.toStdString();
    // Refusing is not enough: the object must still be there and still be of its kind.
    EXPECT_TRUE(testing::IsStillTarget(Path(), kind));
    // QDir::System is needed for FIFOs and sockets to be listed. The filter leaves out the key
    // folder, so the count is 1 for the object itself, or 2 for a link and the FIFO it points to.
    // A higher count would be a leftover temporary file.
    EXPECT_EQ(QDir(dir_.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                             QDir::NoDotAndDotDot)
                  .filter(QStringLiteral(".ini"))
                  .size(),
              kind == testing::TargetKind::kLinkToFifo ? 2 : 1);
  } else {
    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(SavedValue("Font"), QByteArray("Saved Font"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveTargetKindTest,
    ::testing::Values(
        SaveTargetCase{"Fifo", testing::TargetKind::kFifo},
        SaveTargetCase{"Folder", testing::TargetKind::kFolder},
        SaveTargetCase{"Socket", testing::TargetKind::kSocket},
        SaveTargetCase{"LinkToFifo", testing::TargetKind::kLinkToFifo},
        SaveTargetCase{"RegularFile", testing::TargetKind::kRegularFile},
        SaveTargetCase{"LinkToRegularFile",
                       testing::TargetKind::kLinkToRegularFile}),
    testing::CaseName());

struct PasswordCase {
  const char* name;
  // A QByteArray and not a C string, because one password contains a NUL byte, which would end a C
  // string early.
  QByteArray password;
};

void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class PasswordTest : public SettingsFileTest,
                     public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, RoundTripsAndNeverShowsInTheFile) {
  const QByteArray& password = GetParam().password;
  Settings s;
  s.Pass = password;
  Save(s);
  const QByteArray value = SavedValue("Pass");
  if (password.isEmpty()) {
    EXPECT_EQ(value, QByteArray());
  } else {
    // Strict decoding turns a character outside Base64 into a failure instead of skipping it.
    const auto decoded = QByteArray::fromBase64Encoding(
        value, QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded) << value.constData();
    // Protection adds 40 bytes: the 13 bytes of "correct horse" become 53 before Base64.
    EXPECT_EQ(decoded.decoded.size(), 24 + 16 + password.size());
    // The dash separates the numbers of the older form, so a newly written value must not contain
    // one.
    EXPECT_FALSE(value.contains('-'));
    // The password must not appear as plain bytes, as simple Base64, or inside the decoded data,
    // which would mean that it was encoded but not encrypted.
    EXPECT_FALSE(Read().contains(password));
    EXPECT_FALSE(Read().contains(password.toBase64()));
    EXPECT_FALSE(decoded.decoded.contains(password));
  }
  // Before() has a password of its own, so the empty case passes only if the load clears it.
  Settings loaded = Before();
  Load(loaded);
  EXPECT_EQ(loaded.Pass, password);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordTest,
    ::testing::Values(
        PasswordCase{"empty", {}}, PasswordCase{"ascii", "correct horse"},
        PasswordCase{"utf8", Utf8("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1"
                                  "\x8C")},
        PasswordCase{"cp1252_bytes", Utf8("\xE9t\xE9 \xFF")},
        PasswordCase{"line_breaks_and_marks", "a\r\nb=c-d\ne"},
        PasswordCase{"nul_byte", QByteArray("ab\0cd", 5)},
        PasswordCase{"long", QByteArray(600, 'q')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, PasswordIsLostRatherThanWrittenInTheClear) {
  // A key file that grants group access is not used.
  SodiumDataProtection protection(dir_.path() + QStringLiteral("/bad"));
  // The first Protect creates the key file, which chmod then needs. After the mode is changed to
  // 0644 the key is refused and the save writes an empty Pass.
  ASSERT_TRUE(protection.Protect("x").has_value());
  ASSERT_EQ(
      ::chmod(QFile::encodeName(protection.KeyFilePath()).constData(), 0644),
      0);
  Settings s;
  s.Pass = "hunter2secret";
  SaveSettings(Path(), s, columns_, history_, protection);
  EXPECT_EQ(SavedValue("Pass"), QByteArray());
  EXPECT_FALSE(Read().contains("hunter2"));
}

// The old number-list form of `password`, one number per byte.
QByteArray NumberList(const QByteArray& password, bool final_dash) {
  QByteArray value;
  for (int i = 0; i < password.size(); ++i) {
    if (i > 0) value += '-';
    // The cast keeps bytes above 0x7F positive: 0xC3 gives 195, where a signed char would give -61
    // and a minus sign that reads as a separator.
    value += QByteArray::number(static_cast<unsigned char>(password[i]) ^
                                kPasswordScramble);
  }
  // Both endings are produced because the reader has to accept a list with or without a dash after
  // the last number.
  return final_dash ? value + '-' : value;
}

struct NumberListCase {
  const char* name;
  QByteArray value;
  QByteArray password;
};

void PrintTo(const NumberListCase& c, std::ostream* os) {
  *os << c.name << " \"" << c.value.toStdString() << '"';
}

class NumberListTest : public SettingsFileTest,
                       public ::testing::WithParamInterface<NumberListCase> {};

TEST_P(NumberListTest, ReadsTheOldForm) {
  Write("Pass=" + GetParam().value + "\r\n");
  Settings loaded = Before();
  Load(loaded);
  EXPECT_EQ(loaded.Pass, GetParam().password);
}

// Seven bytes, two of them above 0x7F. The 't' is not a hex digit, so it ends the escape before
// it.
const QByteArray kSecret = Utf8("s3cr\xC3\xA9t");
const QByteArray kA = QByteArray::number('a' ^ kPasswordScramble);
const QByteArray kB = QByteArray::number('b' ^ kPasswordScramble);

// Reading ends at the first empty piece: a list with "--" in the middle keeps only what came
// before, and one that starts with a dash gives nothing. Within a piece, digits count up to the
// first other character. Only the low eight bits are used, so adding 0x100 to a number still
// yields the same byte.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberListTest,
    ::testing::Values(
        NumberListCase{"final_dash", NumberList(kSecret, true), kSecret},
        NumberListCase{"no_final_dash", NumberList(kSecret, false), kSecret},
        NumberListCase{"one_byte", kA + '-', "a"},
        NumberListCase{"stops_at_empty_piece", kA + "--" + kB + '-', "a"},
        NumberListCase{"empty_first_piece", '-' + kA + '-', {}},
        NumberListCase{"dash_alone", "-", {}},
        NumberListCase{"digits_then_junk", kA + "xyz-" + kB, "ab"},
        NumberListCase{
            "only_low_bits_count",
            QByteArray::number(('a' ^ kPasswordScramble) + 0x100) + '-', "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// A "Pass" value that cannot be read back, made with our key or another.
struct BadPasswordCase {
  const char* name;
  // Takes both protections so that a row can use either key. The values are made when the test
  // runs, since the key folders exist only then.
  QByteArray (*make)(DataProtection& ours, DataProtection& theirs);
};

void PrintTo(const BadPasswordCase& c, std::ostream* os) { *os << c.name; }

// A failed Protect turns into empty bytes here, so callers have to make sure that the key works
// beforehand.
QByteArray Protected(DataProtection& protection, const QByteArray& plain) {
  return protection.Protect(plain).value_or(QByteArray());
}

const BadPasswordCase kBadPasswords[] = {
    {"bad_character",
     [](DataProtection&, DataProtection&) { return QByteArray("QUJD*QUJD"); }},
    {"inner_blank",
     [](DataProtection& ours, DataProtection&) {
       // The value is otherwise good; a decoder that skips blanks would recover the password, so
       // this row demands strict decoding.
       QByteArray value = Protected(ours, "secret").toBase64();
       return value.insert(8, ' ');
     }},
    {"trailing_blank",
     [](DataProtection& ours, DataProtection&) {
       return Protected(ours, "secret").toBase64() + ' ';
     }},
    {"padding_inside",
     [](DataProtection& ours, DataProtection&) {
       // "QQ==" is complete Base64 for one byte, but its padding then stands in the middle of the
       // longer text, where it is not allowed.
       return QByteArray("QQ==") + Protected(ours, "secret").toBase64();
     }},
    {"too_short",
     [](DataProtection&, DataProtection&) {
       // 39 bytes are one short of the 40 that protection adds, so this cannot hold even an empty
       // password.
       return QByteArray(39, 'x').toBase64();
     }},
    {"plain_text_as_base64",
     [](DataProtection&, DataProtection&) {
       return QByteArray("secret").toBase64();
     }},
    {"another_key",
     [](DataProtection&, DataProtection& theirs) {
       return Protected(theirs, "secret").toBase64();
     }},
    {"cut_by_one_byte",
     [](DataProtection& ours, DataProtection&) {
       // Cut before encoding, so the Base64 is well formed and only the protected data inside is
       // incomplete.
       return Protected(ours, "secret").chopped(1).toBase64();
     }},
    {"changed_byte",
     [](DataProtection& ours, DataProtection&) {
       QByteArray data = Protected(ours, "secret");
       // Flips one bit of the 46 bytes that "secret" becomes. Length and Base64 stay valid, so
       // only a check of the data's integrity can notice the change.
       data[30] = static_cast<char>(data[30] ^ 0x40);
       return data.toBase64();
     }},
};

class BadPasswordTest : public SettingsFileTest,
                        public ::testing::WithParamInterface<BadPasswordCase> {
};

TEST_P(BadPasswordTest, ReadsAsEmpty) {
  SodiumDataProtection theirs(dir_.path() + QStringLiteral("/other key"));
  // Makes our key exist before any value is built. The other_key row then fails because the two
  // keys differ and not because ours is absent.
  ASSERT_TRUE(protection_.Protect("make our key").has_value());
  const QByteArray value = GetParam().make(protection_, theirs);
  // An empty value would also read as an empty password and the row would pass without testing
  // anything.
  ASSERT_FALSE(value.isEmpty());
  EXPECT_EQ(DecodePassword(value, protection_), QByteArray());
  // Font follows the bad line to show that a password that cannot be read does not stop the rest
  // of the file from loading.
  Write("Pass=" + value + "\r\nFont=After\r\n");
  Settings loaded = Before();
  Load(loaded);
  EXPECT_EQ(loaded.Pass, QByteArray());
  EXPECT_EQ(loaded.Font, QByteArray("After"));
}

INSTANTIATE_TEST_SUITE_P(Values, BadPasswordTest,
                         ::testing::ValuesIn(kBadPasswords),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SettingsFileTest, GoodValueStillDecodesNextToTheBadOnes) {
  // Guards the table above: the same values unbroken do decode.
  const QByteArray value = Protected(protection_, "secret").toBase64();
  // Uses the same key object and the same plain text as the rows that spoil a good value, so their
  // empty results come from the damage alone.
  EXPECT_EQ(DecodePassword(value, protection_), QByteArray("secret"));
}

}  // namespace
}  // namespace albumhound

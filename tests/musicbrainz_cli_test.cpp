// albumhound-cli search --source musicbrainz, run as a program against
// tools/test_server.py in its web service mode.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "search/musicbrainz_search.h"
#include "support/catalogue_trees.h"
#include "support/cli_run.h"
#include "support/musicbrainz_sample.h"
#include "support/qt_printers.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::CliResult;
using testing::Lines;
using testing::RecordedRequest;
using testing::RunCli;
using testing::TestServerProcess;

// The whole saved tree, a line per node with its four cells.
QStringList SavedTree(const QString& file) {
  // Callers compare the returned lines directly, so a file that fails to load comes back as a
  // single "error: ..." line. The comparison then fails and prints the cause.
  CatalogueTree tree;
  QString error;
  if (!LoadCatalogue(tree, file, &error)) return {u"error: "_s + error};
  return testing::TreeLines(tree);
}

// GoogleTest builds a fresh fixture for each test, so neither the output file nor the server's
// request log carries over from one test to the next. StartServer must succeed before Search or
// Requested is called, because both dereference server_.
class MusicBrainzCliTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a path in
  // a directory that was not created.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // A second call in the same test replaces the server, and with it the port and the recorded
  // requests. The error text is reported here; the returned bool lets the caller stop with
  // ASSERT_TRUE.
  bool StartServer(const QStringList& switches = {}) {
    server_ = std::make_unique<TestServerProcess>(testing::TestServerScript(),
                                                  switches);
    EXPECT_TRUE(server_->ok()) << server_->error().toStdString();
    return server_->ok();
  }

  // Every search in a test writes to this same path, so a saved tree has to be read before the
  // next search replaces it.
  QString Out() const { return dir_.filePath(u"out.cqm"_s); }

  // search --source musicbrainz --musicbrainz-url <server> ARGS -o Out()
  CliResult Search(const QStringList& args) {
    // The preconfigured route honours these: no request may leave here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy",
                             "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      env.remove(QLatin1String(name));
    }
    // The test's own arguments follow the fixed source and address, so a test can give --source or
    // --musicbrainz-url a second time. BadSourceOptionsAreRefused depends on this order.
    return RunCli(
        QStringList{u"search"_s, u"--source"_s, u"musicbrainz"_s,
                    u"--musicbrainz-url"_s,
                    u"http://127.0.0.1:"_s + QString::number(server_->port())} +
            args + QStringList{u"-o"_s, Out()},
        {.environment = env, .timeout_ms = 90000});
  }

  // The paths (and offsets of browse requests) the server received.
  QStringList Requested() const {
    // There is one line per request in the order received, so a retry shows up as a repeated line.
    // A target such as /ws/2/release?...&offset=100 becomes "/ws/2/release offset=100"; a request
    // without an offset gives the path alone.
    QStringList out;
    for (const RecordedRequest& r : server_->Requests()) {
      const QUrl url(QString::fromLatin1(r.target));
      const QUrlQuery query(url);
      QString line = url.path();
      if (query.hasQueryItem(u"offset"_s)) {
        line += u" offset="_s + query.queryItemValue(u"offset"_s);
      }
      out.append(line);
    }
    return out;
  }

  // Members are destroyed in reverse order, so the server goes first and the directory, with the
  // saved file in it, is removed after it.
  QTemporaryDir dir_;
  std::unique_ptr<TestServerProcess> server_;
};

TEST_F(MusicBrainzCliTest, ArtistModeFillsTheTreeAsTheSampleSays) {
  ASSERT_TRUE(StartServer());
  const CliResult r = Search({u"--rate"_s, u"50"_s, u"pink"_s, u"floyd"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // The service counts five releases; the bootleg among them is no album,
  // and the count is put right once the page is read.
  EXPECT_EQ(Lines(r.out), (QList<QByteArray>{
                              "5 Albums found",
                              "found \"The Dark Side of the Moon...\"",
                              "found \"The Wall...\"",
                              "found \"Animals...\"",
                              "found \"Meddle...\"",
                              "4 Albums found",
                              "Albums showed 4 of 4",
                          }));
  EXPECT_EQ(SavedTree(Out()), testing::PinkFloydSampleTree());
  // "The Pink Panthers" came back too, but fails the word test.
  EXPECT_EQ(Requested(),
            (QStringList{u"/ws/2/artist"_s, u"/ws/2/release offset=0"_s}));
  // value(0) yields an empty request if none was recorded, so the checks below fail with a message
  // where an index would be out of range. The target is compared in its raw, percent-encoded form:
  // %3A is the colon, %28 and %29 the brackets, and a space must be %20.
  const RecordedRequest first = server_->Requests().value(0);
  // The words as words, in the name, the aliases and the sort name.
  EXPECT_TRUE(first.target.contains(
      "query=artist%3A%28pink%20AND%20floyd%29%20OR%20alias%3A%28pink%20AND"
      "%20floyd%29%20OR%20sortname%3A%28pink%20AND%20floyd%29"))
      << first.target.constData();
  EXPECT_TRUE(first.target.contains("fmt=json"));
  EXPECT_EQ(first.Header("Accept"), "application/json");
  EXPECT_TRUE(first.Header("User-Agent").startsWith("Albumhound/"));
}

// Without --source the search goes to MusicBrainz; --contact goes into the
// user agent, the answers come compressed, and the run needs one connection.
TEST_F(MusicBrainzCliTest, DefaultSourceOneConnectionCompressedWithContact) {
  ASSERT_TRUE(StartServer());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy"}) {
    env.remove(QLatin1String(name));
  }
  // Search() always passes --source, so this test has to build the command line itself to leave
  // the option out.
  const CliResult r =
      RunCli({u"search"_s, u"--musicbrainz-url"_s,
              u"http://127.0.0.1:"_s + QString::number(server_->port()),
              u"--rate"_s, u"50"_s, u"--contact"_s, u"me@example.org"_s,
              u"--no-limit"_s, u"three"_s, u"hundred"_s, u"-o"_s, Out()},
             {.environment = env, .timeout_ms = 90000});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 300 of 300");
  const QList<RecordedRequest> requests = server_->Requests();
  // One artist search and three pages of 100 make four requests. The assertion is fatal because
  // the loop reads requests[0].
  ASSERT_EQ(requests.size(), 4);
  for (const RecordedRequest& request : requests) {
    EXPECT_TRUE(request.target.startsWith("/ws/2/")) << request.target.data();
    // An equal connection value on all four requests shows that the client kept its connection
    // open between them.
    EXPECT_EQ(request.connection, requests[0].connection);
    EXPECT_TRUE(request.Header("Accept-Encoding").contains("gzip"));
    EXPECT_TRUE(request.Header("User-Agent").endsWith(" ( me@example.org )"))
        << request.Header("User-Agent").constData();
  }
}

TEST_F(MusicBrainzCliTest, TwentyFiveEditionsAreOneAlbumInThreeRequests) {
  ASSERT_TRUE(StartServer());
  const CliResult r =
      Search({u"--rate"_s, u"50"_s, u"--title"_s, u"the"_s, u"dark"_s,
              u"side"_s, u"of"_s, u"the"_s, u"moon"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // Two groups of that title: Pink Floyd's, and the tribute's 25 editions.
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 2 of 2");
  const QStringList tree = SavedTree(Out());
  // filter() matches substrings, and the two leading blanks mark an album line under its artist. A
  // size of one means the editions were folded together; separate albums would each add a line.
  EXPECT_EQ(tree.filter(u"  The Dark Side of the Moon|1993|"_s).size(), 1)
      << tree.join(u'\n').toStdString();
  EXPECT_TRUE(tree.contains(u"Lunar Tribute"_s));
  // The bound rules out a look-up for each edition, which would take at least 25 requests.
  EXPECT_LE(Requested().size(), 3) << Requested().join(u' ').toStdString();
}

TEST_F(MusicBrainzCliTest, SameNamesAccentsAndMarksAsTheServiceMatches) {
  ASSERT_TRUE(StartServer());
  CliResult r = Search({u"--rate"_s, u"50"_s, u"fred"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  QStringList tree = SavedTree(Out());
  // Two artists share the bare name Fred, so the tree tells them apart by a description in
  // brackets after the name.
  EXPECT_TRUE(tree.contains(u"Fred (Welsh singer)"_s))
      << tree.join(u'\n').toStdString();
  EXPECT_TRUE(tree.contains(u"Fred (Dutch band)"_s));
  r = Search({u"--rate"_s, u"50"_s, u"bjork"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // The first line of the tree is the artist. The plain letters typed must find the accented name,
  // and the accented form is what gets saved.
  EXPECT_EQ(SavedTree(Out()).value(0), u"Björk"_s);
  r = Search(
      {u"--rate"_s, u"50"_s, u"--title"_s, u"fifteen"_s, u"fifty-three"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(SavedTree(Out()).value(1).section(u'|', 0, 0),
            u"  Fifteen Fifty‐Three"_s);
}

TEST_F(MusicBrainzCliTest, TitleModeWithTheFilter) {
  ASSERT_TRUE(StartServer());
  const CliResult r =
      Search({u"--rate"_s, u"50"_s, u"--title"_s, u"--filter"_s, u"echo"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(Lines(r.out).first(), "3 Albums found");
  // The filter drops one of the three albums by its track times. The live album stays because its
  // first track differs, 4:00 against 3:20, which also makes its total 12:30 and not 11:50.
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 2 of 3");
  // The remastered edition has the same track times as the first.
  EXPECT_EQ(SavedTree(Out()), (QStringList{
                                  u"Echo Twins"_s,
                                  u"  Echo|1990|11:50|pop"_s,
                                  u"    Left|1|3:20|"_s,
                                  u"    Right|2|3:30|"_s,
                                  u"    Centre|3|5:00|"_s,
                                  u"  Echo (Live)|1992|12:30|"_s,
                                  u"    Left|1|4:00|"_s,
                                  u"    Right|2|3:30|"_s,
                                  u"    Centre|3|5:00|"_s,
                              }));
  EXPECT_EQ(Requested().size(), 4);  // one search, three look-ups
}

TEST_F(MusicBrainzCliTest, LongAlbumAndUnknownLengths) {
  ASSERT_TRUE(StartServer());
  CliResult r = Search({u"--rate"_s, u"50"_s, u"long"_s, u"player"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // Minutes run on past 59 in the time cell, with no hours part.
  EXPECT_EQ(SavedTree(Out()).value(1), u"  Hour and More|1999|73:05|"_s);
  r = Search({u"--rate"_s, u"50"_s, u"--title"_s, u"unknown"_s, u"lengths"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // Unknown lengths leave the time cells empty, for the tracks and for the album total. A 0:00
  // here would claim a known length.
  EXPECT_EQ(SavedTree(Out()),
            (QStringList{u"The Pink Panthers"_s, u"  Unknown Lengths|2006||"_s,
                         u"    First|1||"_s, u"    Second|2||"_s}));
}

// Were left out: the release without a status (the browse asked for
// official ones) and the album whose editions list no tracks.
TEST_F(MusicBrainzCliTest, NoStatusAndNoTracksAreStillAlbums) {
  ASSERT_TRUE(StartServer());
  const CliResult r = Search({u"--rate"_s, u"50"_s, u"quiet"_s, u"archive"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(SavedTree(Out()), (QStringList{
                                  u"Quiet Archive"_s,
                                  u"  Unmarked Tapes|2004|5:50|ambient"_s,
                                  u"    Hiss|1|3:20|"_s,
                                  u"    Hum|2|2:30|"_s,
                                  u"  Listed Nowhere|2006||folk"_s,
                              }));
  // Both albums come from the one browse page; the missing track list must not cause a further
  // look-up.
  EXPECT_EQ(Requested(),
            (QStringList{u"/ws/2/artist"_s, u"/ws/2/release offset=0"_s}));
}

TEST_F(MusicBrainzCliTest, ThreeHundredReleasesInThreePages) {
  ASSERT_TRUE(StartServer());
  const CliResult r =
      Search({u"--rate"_s, u"50"_s, u"--no-limit"_s, u"three"_s, u"hundred"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(Lines(r.out).first(), "300 Albums found");
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 300 of 300");
  // The offsets advance by the page size of 100. The third page brings the total to 300, so no
  // fourth, empty page is asked for.
  EXPECT_EQ(Requested(),
            (QStringList{u"/ws/2/artist"_s, u"/ws/2/release offset=0"_s,
                         u"/ws/2/release offset=100"_s,
                         u"/ws/2/release offset=200"_s}));
  const QStringList tree = SavedTree(Out());
  // count() compares whole lines, so one match means all three pages were gathered under a single
  // artist node.
  EXPECT_EQ(tree.count(u"Three Hundred"_s), 1);
  EXPECT_TRUE(tree.contains(u"  Volume 300|2000|20:42|series"_s))
      << tree.join(u'\n').toStdString();
}

TEST_F(MusicBrainzCliTest, DefaultRateKeepsToTheServersLimit) {
  // The server answers 503 to anything faster than about one a second.
  ASSERT_TRUE(StartServer({u"--mb-rate"_s, u"1.1"_s}));
  // No --rate is given, so the program's default pace is what gets tested. A limit of 150 needs
  // the artist search and two pages, which gives three requests and two gaps to measure.
  const CliResult r =
      Search({u"--limit"_s, u"150"_s, u"three"_s, u"hundred"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("busy")) << r.out.constData();
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 150 of 150");
  const QList<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 3);
  for (qsizetype i = 1; i < requests.size(); ++i) {
    // The gap is measured on the server's side, where requests can arrive a little closer together
    // than they were sent; 0.85 leaves room for that.
    EXPECT_GE(requests[i].time - requests[i - 1].time, 0.85);
  }
}

TEST_F(MusicBrainzCliTest, BusyServerIsWaitedForAndTriedAgain) {
  ASSERT_TRUE(
      StartServer({u"--mb-busy"_s, u"2"_s, u"--mb-retry-after"_s, u"1"_s}));
  const CliResult r = Search({u"--rate"_s, u"50"_s, u"long"_s, u"player"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // The second argument is the number of the coming try: the first two are refused, so tries 2 and
  // 3 are announced and the third is answered.
  EXPECT_EQ(Lines(r.out).mid(0, 2), (QList<QByteArray>{
                                        BusyWaitStatus(1, 2).toUtf8(),
                                        BusyWaitStatus(1, 3).toUtf8(),
                                    }));
  EXPECT_EQ(Lines(r.out).last(), "Albums showed 1 of 1");
  EXPECT_EQ(Requested(),
            (QStringList{u"/ws/2/artist"_s, u"/ws/2/artist"_s,
                         u"/ws/2/artist"_s, u"/ws/2/release offset=0"_s}));
  const QList<RecordedRequest> requests = server_->Requests();
  // At --rate 50 the normal spacing would be about 0.02 seconds, so a gap near one second can only
  // come from honouring the server's retry delay.
  EXPECT_GE(requests[1].time - requests[0].time, 0.95);
}

// A service that stays busy after the first page: what was read is saved,
// the last line names the cause and the exit status tells a script.
TEST_F(MusicBrainzCliTest, BusyInTheMiddleSavesWhatWasReadAndExitsIncomplete) {
  // Request 3 is the second release page, after the artist search and the page at offset 0. Three
  // busy answers use up all the tries for that page, and a retry delay of 0 keeps the test short.
  ASSERT_TRUE(StartServer({u"--mb-busy"_s, u"3"_s, u"--mb-busy-at"_s, u"3"_s,
                           u"--mb-retry-after"_s, u"0"_s}));
  const CliResult r =
      Search({u"--rate"_s, u"50"_s, u"--no-limit"_s, u"three"_s, u"hundred"_s});
  // Status 5 stands for a partial result that was saved, as opposed to 4, where nothing was, and 2
  // for refused options.
  EXPECT_EQ(r.exit_code, 5) << r.err.toStdString();
  ASSERT_FALSE(r.out.isEmpty());
  const QByteArray last = Lines(r.out).last();
  EXPECT_TRUE(last.startsWith("Albums showed ")) << last.toStdString();
  EXPECT_TRUE(last.endsWith("(incomplete: MusicBrainz stayed busy)"))
      << last.toStdString();
  // The blank after the 0 ends the number, so the check rejects a count of exactly zero.
  EXPECT_FALSE(last.startsWith("Albums showed 0 ")) << last.toStdString();
  EXPECT_TRUE(r.err.contains("stopped early")) << r.err.toStdString();
  const QStringList tree = SavedTree(Out());
  EXPECT_EQ(tree.count(u"Three Hundred"_s), 1);
}

TEST_F(MusicBrainzCliTest, BrokenAnswersSaveNothing) {
  ASSERT_TRUE(StartServer({u"--mb-bad-json"_s}));
  CliResult r = Search({u"--rate"_s, u"50"_s, u"pink"_s});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(Lines(r.out), QList<QByteArray>{UnexpectedAnswerStatus().toUtf8()});
  EXPECT_FALSE(QFile::exists(Out()));

  // Ten busy answers are more than the client will sit through: it gives up after three tries. The
  // new server starts its own log, so the count of 3 below leaves out the request of the first
  // run.
  ASSERT_TRUE(
      StartServer({u"--mb-busy"_s, u"10"_s, u"--mb-retry-after"_s, u"0"_s}));
  r = Search({u"--rate"_s, u"50"_s, u"pink"_s});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(Lines(r.out).last(), BusyStatus().toUtf8());
  EXPECT_EQ(server_->Requests().size(), 3);

  ASSERT_TRUE(StartServer({u"--silent"_s, u"--stall-seconds"_s, u"1"_s}));
  r = Search({u"--rate"_s, u"50"_s, u"pink"_s});
  EXPECT_EQ(r.exit_code, 4);
  // The three runs share one output path, so this also shows that the busy run before it left no
  // file.
  EXPECT_FALSE(QFile::exists(Out()));
}

TEST_F(MusicBrainzCliTest, BadSourceOptionsAreRefused) {
  ASSERT_TRUE(StartServer());
  CliResult r = Search({u"--source"_s, u"discogs"_s, u"pink"_s});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.err.contains("--source is musicbrainz, gnudb or freedb"));
  r = Search({u"--musicbrainz-url"_s, u"file:///etc"_s, u"pink"_s});
  EXPECT_EQ(r.exit_code, 2);
  r = Search({u"--rate"_s, u"0"_s, u"pink"_s});
  EXPECT_EQ(r.exit_code, 2);
  // Options are checked before anything is sent, so the running server must have seen no request
  // from any of the three runs.
  EXPECT_TRUE(server_->Requests().isEmpty());
}

}  // namespace
}  // namespace albumhound

// albumhound-cli search --source gnudb, run as a program against
// tools/test_server.py in its gnudb mode.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "support/catalogue_trees.h"
#include "support/cli_run.h"
#include "support/qt_printers.h"
#include "support/test_server_process.h"

namespace albumhound {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::CliResult;
using testing::Lines;
using testing::RunCli;
using testing::TestServerProcess;

// Each test gets a fresh temporary directory and starts its own server, because the switches
// differ from test to test. StartServer must succeed before Search is called, since Search takes
// the port from server_, which is null until then.
class GnudbCliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Reports a failed start with EXPECT and a return value, because ASSERT needs a function that
  // returns void. The caller turns false into a stop with ASSERT_TRUE, before server_ is used any
  // further.
  bool StartServer(const QStringList& switches = {}) {
    server_ = std::make_unique<TestServerProcess>(testing::TestServerScript(),
                                                  switches);
    EXPECT_TRUE(server_->ok()) << server_->error().toStdString();
    return server_->ok();
  }

  QString Out() const { return dir_.filePath(u"out.cqm"_s); }

  // search --source gnudb --gnudb-url <server> ARGS -o Out()
  CliResult Search(const QStringList& args) {
    // The program inherits the environment, so a proxy set there could take the requests meant for
    // the local server, and the request log would stay empty. Both spellings go, as either may be
    // set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
      env.remove(QLatin1String(name));
    }
    return RunCli(
        QStringList{u"search"_s, u"--source"_s, u"gnudb"_s, u"--gnudb-url"_s,
                    u"http://127.0.0.1:"_s + QString::number(server_->port())} +
            args + QStringList{u"-o"_s, Out()},
        {.environment = env, .timeout_ms = 90000});
  }

  QTemporaryDir dir_;
  std::unique_ptr<TestServerProcess> server_;
};

TEST_F(GnudbCliTest, SavesTheEntriesTree) {
  ASSERT_TRUE(StartServer());
  const CliResult r = Search({u"--contact"_s, u"me@example.org"_s, u"imago"_s});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  // Three albums match but one is shown: the other two hold the word in their title, not in their
  // artist.
  EXPECT_EQ(Lines(r.out),
            (QList<QByteArray>{"3 Albums found", "found \"Imago...\"",
                               "Albums showed 1 of 3"}));
  // Reading the file back tests what was saved, not just what was printed.
  CatalogueTree tree;
  QString error;
  ASSERT_TRUE(LoadCatalogue(tree, Out(), &error)) << error.toStdString();
  // The album's 8:20 equals its tracks, 3:20 + 5:00. The server's result page says 8:22 for the
  // same disc, so the time is not taken from there.
  EXPECT_EQ(testing::TreeLines(tree),
            (QStringList{u"Imago"_s, u"  Imago|1999|8:20|Rock"_s,
                         u"    Sol|1|3:20|"_s, u"    Luna|2|5:00|"_s}));
  // The address goes to the server only.
  EXPECT_FALSE(r.out.contains("me@example.org"));
  EXPECT_FALSE(r.err.contains("me@example.org"));
}

TEST_F(GnudbCliTest, WithoutAnAddressIsAUsageErrorAndSendsNothing) {
  ASSERT_TRUE(StartServer());
  // A missing address and a malformed one must end alike, before any request.
  for (const QString& contact : {QString(), u"not an address"_s}) {
    const CliResult r = Search({u"--contact"_s, contact, u"imago"_s});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(r.err.contains("give yours with --contact ADDRESS"))
        << r.err.toStdString();
  }
  // The server is up and logging, so an empty log shows that nothing was sent, not that nothing
  // could be reached.
  EXPECT_TRUE(server_->Requests().isEmpty());
  EXPECT_FALSE(QFile::exists(Out()));
}

TEST_F(GnudbCliTest, TheCountryNoticeIsShownInTheServicesWords) {
  ASSERT_TRUE(StartServer({u"--gnudb-notice"_s}));
  const CliResult r = Search({u"--contact"_s, u"me@example.org"_s, u"imago"_s});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(Lines(r.out), (QList<QByteArray>{
                              "gnudb: GnuDB is closed for Russia / In sympathy "
                              "with the Ukrainian people"}));
  // A refusal says nothing about whether the album exists, so it must not be reported as an empty
  // result.
  EXPECT_FALSE(r.out.contains("Not found"));
  EXPECT_FALSE(QFile::exists(Out()));
}

}  // namespace
}  // namespace albumhound

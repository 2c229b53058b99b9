// The window's search with Source=1, against tools/test_server.py in its web
// service mode.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/dialogs/option_form.h"
#include "settings/settings.h"
#include "support/catalogue_trees.h"
#include "support/musicbrainz_sample.h"
#include "support/test_server_process.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr const char* kProxyVariables[] = {
    "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
    "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

class WindowMusicBrainzTest : public SearchWindowTest {
 protected:
  void TearDown() override {
    WindowTest::TearDown();
    for (const char* name : kProxyVariables) qunsetenv(name);
  }

  // A server, and the window's settings sending searches straight to it at
  // `rate` requests a second. The environment's proxy names the server too,
  // and only 127.0.0.1 goes around it, so that a search that went to the CD
  // database instead stays on this machine.
  void StartServer(int rate, SearchSource source = SearchSource::kMusicBrainz) {
    server_ =
        std::make_unique<TestServerProcess>(TestServerScript(), QStringList());
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
    for (const char* name : kProxyVariables) qunsetenv(name);
    const QByteArray url =
        "http://127.0.0.1:" + QByteArray::number(server_->port());
    qputenv("http_proxy", url);
    qputenv("https_proxy", url);
    qputenv("no_proxy", "127.0.0.1");
    WriteSettings({"DefaultConnect=1", "MaxAlbumCheck=1", "MaxAlbum=20",
                   "Source=" + QByteArray::number(static_cast<int>(source)),
                   "MusicBrainzUrl=" + url,
                   "MusicBrainzRate=" + QByteArray::number(rate)});
    Window().show();
  }

  // The paths the server was asked for, oldest first.
  QStringList Requested() const {
    QStringList out;
    for (const RecordedRequest& r : server_->Requests()) {
      out.append(QUrl(QString::fromLatin1(r.target)).path());
    }
    return out;
  }
};

TEST_F(WindowMusicBrainzTest, ArtistModeFillsTheTreeAsTheSampleSays) {
  StartServer(50);
  Search(u"pink floyd"_s);
  EXPECT_EQ(Status(), u"Albums showed 4 of 4"_s);
  EXPECT_EQ(TreeLines(Window().Tree()), testing::PinkFloydSampleTree());
  // Nothing went to the CD database's search, and nothing through a proxy.
  EXPECT_EQ(Requested(), (QStringList{u"/ws/2/artist"_s, u"/ws/2/release"_s}));
  for (const RecordedRequest& r : server_->Requests()) {
    EXPECT_FALSE(r.proxy_form) << r.request_line.constData();
  }
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
  EXPECT_FALSE(Window().IsSearching());
  EXPECT_EQ(Find<QComboBox>("SearchBox")->itemText(0), u"pink floyd"_s);
}

TEST_F(WindowMusicBrainzTest, AlbumModeSearchesReleaseTitles) {
  StartServer(50);
  Find<QRadioButton>("AlbumRadio")->click();
  // Releases of Pink Floyd come back, but no title holds both words.
  Search(u"pink floyd"_s);
  EXPECT_EQ(Status(), u"Not found"_s);
  EXPECT_TRUE(TreeLines(Window().Tree()).isEmpty());
  ASSERT_FALSE(Requested().isEmpty());
  EXPECT_EQ(Requested().first(), u"/ws/2/release"_s);
  // The words as words, not as a phrase.
  EXPECT_TRUE(server_->Requests().first().target.contains(
      "query=release%3A%28pink%20AND%20floyd%29"))
      << server_->Requests().first().target.constData();

  // A title that is found: every edition under its credited artist, each
  // looked up once (the filter is off).
  const qsizetype before = Requested().size();
  Search(u"echo"_s);
  EXPECT_EQ(Status(), u"Albums showed 3 of 3"_s);
  EXPECT_EQ(TreeLines(Window().Tree()),
            (QStringList{
                u"Echo Twins"_s,
                u"  Echo|1990|11:50|pop"_s,
                u"    Left|1|3:20|"_s,
                u"    Right|2|3:30|"_s,
                u"    Centre|3|5:00|"_s,
                u"  Echo (Live)|1992|12:30|"_s,
                u"    Left|1|4:00|"_s,
                u"    Right|2|3:30|"_s,
                u"    Centre|3|5:00|"_s,
                u"  Echo (Remastered)|2010|11:53|"_s,
                u"    Left|1|3:23|"_s,
                u"    Right|2|3:26|"_s,
                u"    Centre|3|5:04|"_s,
            }));
  const QStringList echo = Requested().mid(before);
  ASSERT_EQ(echo.size(), 4) << echo.join(u' ').toStdString();
  EXPECT_EQ(echo[0], u"/ws/2/release"_s);
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(echo[i].startsWith(u"/ws/2/release/"_s)) << i;
  }
}

// Picks `source` in the options dialog opened by the window, then "Ok".
void ChooseSource(MainWindow& window, QObject* scope, SearchSource source) {
  OnModal<OptionForm>(scope, [source](OptionForm* form) {
    form->findChild<QComboBox*>(u"Source"_s)
        ->setCurrentIndex(static_cast<int>(source));
    QTest::mouseClick(form->findChild<QPushButton*>(u"Ok"_s), Qt::LeftButton);
  });
  QTest::mouseClick(window.findChild<QPushButton*>(u"OptionsButton"_s),
                    Qt::LeftButton);
}

TEST_F(WindowMusicBrainzTest, OptionsDialogChoosesTheNextSearchesSource) {
  StartServer(50, SearchSource::kCdDatabase);
  ChooseSource(Window(), scope_.get(), SearchSource::kMusicBrainz);
  ASSERT_EQ(state_.Settings.Source, SearchSource::kMusicBrainz);
  Search(u"pink floyd"_s);
  EXPECT_EQ(Status(), u"Albums showed 4 of 4"_s);
  EXPECT_EQ(Requested(), (QStringList{u"/ws/2/artist"_s, u"/ws/2/release"_s}));

  // Back to the CD database: its search goes out (here, through the
  // environment's proxy to the same server).
  ChooseSource(Window(), scope_.get(), SearchSource::kCdDatabase);
  ASSERT_EQ(state_.Settings.Source, SearchSource::kCdDatabase);
  Search(u"pink floyd"_s);
  ASSERT_EQ(Requested().size(), 3);
  EXPECT_EQ(Requested().last(), u"/freedb_search.php"_s);
  EXPECT_EQ(Status(), u"Albums showed 4 of 4"_s);
  EXPECT_EQ(Window().Tree().GetCell(Window().Tree().FirstTopLevel(), 0),
            u"Pink Floyd"_s);
}

TEST_F(WindowMusicBrainzTest, StopEndsARateWaitAtOnce) {
  StartServer(1);
  auto* scope = new QObject(scope_.get());
  QElapsedTimer since_stop;
  // The first answer counts on the progress bar; the next request may
  // start only a second after the first, so a little later the search is
  // waiting for its turn.
  auto* look = new QTimer(scope);
  QObject::connect(look, &QTimer::timeout, [&, look] {
    if (Find<QProgressBar>("ProgressBar")->value() < 1) return;
    look->stop();
    QTimer::singleShot(250, scope, [&] {
      since_stop.start();
      QTest::mouseClick(Find<QPushButton>("StopButton"), Qt::LeftButton);
    });
  });
  look->start(2);
  Search(u"pink floyd"_s);
  const double ended = QDateTime::currentMSecsSinceEpoch() / 1000.0;
  ASSERT_TRUE(since_stop.isValid()) << "Stop was never clicked";
  EXPECT_LT(since_stop.elapsed(), 1000);
  // Ended well before the next turn was due, a second after the first
  // request: the wait itself was cut short, not merely the request after it.
  ASSERT_FALSE(server_->Requests().isEmpty());
  EXPECT_LT(ended, server_->Requests().first().time + 0.8)
      << "ended " << ended - server_->Requests().first().time
      << " s after the first request";
  EXPECT_EQ(Status(), u"Stopped"_s);
  // The request it waited for was never sent.
  EXPECT_EQ(Requested(), QStringList{u"/ws/2/artist"_s});
  EXPECT_TRUE(TreeLines(Window().Tree()).isEmpty());
  EXPECT_FALSE(Find<QPushButton>("StopButton")->isVisible());
  EXPECT_FALSE(Window().IsSearching());
}

}  // namespace
}  // namespace albumhound::testing

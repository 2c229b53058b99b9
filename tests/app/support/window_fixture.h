#ifndef ALBUMHOUND_TESTS_APP_SUPPORT_WINDOW_FIXTURE_H_
#define ALBUMHOUND_TESTS_APP_SUPPORT_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/view/catalogue_model.h"
#include "platform/data_protection.h"
#include "platform/dial_up.h"
#include "platform/phone_book.h"
#include "support/qt_printers.h"
#include "support/test_server_process.h"

namespace albumhound::testing {

// Runs `act` on the first modal dialog of type T that opens, looking every
// few milliseconds for at most `seconds` or until `scope` goes. Returns at
// once; `act` runs from the event loop of whatever shows the dialog.
template <typename T>
void OnModal(QObject* scope, std::function<void(T*)> act, int seconds = 20) {
  auto* timer = new QTimer(scope);
  auto deadline = std::make_shared<QDeadlineTimer>(seconds * 1000);
  QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
    if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(dialog);
    } else if (deadline->hasExpired()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(5);
}

// Lets the event loop run until `done` holds or `ms` have passed; the
// result is `done()`.
inline bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  const QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// A phone book without entries.
class EmptyPhoneBook final : public PhoneBook {
 public:
  QStringList Entries() override { return {}; }
};

// A dial-up that starts nothing and counts the hang-ups it is asked for.
class CountingDialUp final : public DialUp {
 public:
  bool Start(const QString&, const QString&, const QString&) override {
    return false;
  }
  int ExitCode() const override { return 0; }
  void Abandon() override {}
  void HangUp() override { ++hang_ups; }
  int hang_ups = 0;
};

// A main window over its own folder: the settings file, the catalogue
// dialog's start, the temporary file and the password key all live in it.
// Its phone book and dial-up are fakes that touch nothing of the system's,
// unless a test points phone_book_ and dial_up_ at others before Window().
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    protection_ = std::make_unique<SodiumDataProtection>(Path("key"));
  }
  void TearDown() override {
    scope_.reset();
    window_.reset();
    // Nothing a test opened may outlive it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isModal()) w->close();
    }
  }

  // Runs `act` on the next modal dialog of type T during this test.
  template <typename T>
  void OnModal(std::function<void(T*)> act) {
    testing::OnModal<T>(scope_.get(), std::move(act));
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString SettingsPath() const {
    return Path(QStringLiteral("Albumhound.ini"));
  }

  // The settings file from key=value lines, before the window is made.
  void WriteSettings(const QList<QByteArray>& lines) {
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& line : lines) file.write(line + "\r\n");
  }
  QByteArray ReadSettings() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The window, made (with its create step) on first use.
  MainWindow& Window() {
    if (!window_) {
      const AppPlatform platform{.settings_path = SettingsPath(),
                                 .catalogue_folder = dir_.path(),
                                 .temp_folder = dir_.path(),
                                 .protection = *protection_,
                                 .phone_book = *phone_book_,
                                 .dial_up = *dial_up_};
      window_ = std::make_unique<MainWindow>(state_, platform);
      state_.MainForm = window_.get();
    }
    return *window_;
  }
  template <typename T>
  T* Find(const char* name) {
    T* child = Window().findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Types the words into the search box and presses Enter; returns when the
  // search has ended.
  void Search(const QString& words) {
    // Keys go to the box, which hands them to its line edit.
    QComboBox* box = Find<QComboBox>("SearchBox");
    box->lineEdit()->clear();
    QTest::keyClicks(box, words);
    QTest::keyClick(box, Qt::Key_Return);
  }
  QString Status() { return Find<QLabel>("StatusLabel")->text(); }

  // The model shows exactly the tree's nodes, in its order.
  void ExpectModelFollowsTree() {
    CatalogueModel& model = Window().Model();
    CatalogueTree& tree = Window().Tree();
    int shown = 0;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& at) {
      CatalogueNode* parent = model.NodeAt(at);
      ASSERT_EQ(model.rowCount(at),
                parent ? tree.ChildCount(parent) : tree.TopLevelCount());
      for (int row = 0; row < model.rowCount(at); ++row) {
        const QModelIndex child = model.index(row, 0, at);
        ASSERT_EQ(model.NodeAt(child), tree.ChildAt(parent, row));
        ++shown;
        walk(child);
      }
    };
    walk(QModelIndex());
    EXPECT_EQ(shown, tree.NodeCount());
  }

  QTemporaryDir dir_;
  std::unique_ptr<QObject> scope_ = std::make_unique<QObject>();
  std::unique_ptr<SodiumDataProtection> protection_;
  EmptyPhoneBook empty_phone_book_;
  CountingDialUp counting_dial_up_;
  PhoneBook* phone_book_ = &empty_phone_book_;
  DialUp* dial_up_ = &counting_dial_up_;
  AppState state_;
  std::unique_ptr<MainWindow> window_;
};

// A window test with tools/test_server.py to search against.
class SearchWindowTest : public WindowTest {
 protected:
  // Starts the server with `switches` and writes the settings that send the
  // window's searches to it through the proxy setting, `settings` after
  // them. The window is not made yet.
  void StartProxiedServer(const QStringList& switches,
                          const QList<QByteArray>& settings) {
    server_ = std::make_unique<TestServerProcess>(TestServerScript(), switches);
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
    WriteSettings(QList<QByteArray>{"Source=0", "DefaultConnect=0",
                                    "Proxi=" + server_->ProxyAddress()} +
                  settings);
  }

  std::unique_ptr<TestServerProcess> server_;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_APP_SUPPORT_WINDOW_FIXTURE_H_

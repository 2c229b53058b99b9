/*
 * Directs the fake nmcli through environment variables, which child processes inherit when they
 * start, and learns of its calls from a log holding one JSON array a line. Listings and the
 * release signal are files in a temporary folder, and the variables carry their paths. A changed
 * variable therefore reaches only processes started later, while Release() works by creating a
 * file. WaitForCalls() and WhenCalled() both poll the log through Calls().
 */
#include "support/fake_nmcli.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

namespace albumhound::testing {
namespace {

constexpr const char* kVariables[] = {
    "FAKE_NMCLI_LOG",      "FAKE_NMCLI_LIST",      "FAKE_NMCLI_ACTIVE",
    "FAKE_NMCLI_EXIT",     "FAKE_NMCLI_UP_EXIT",   "FAKE_NMCLI_UP_CRASH",
    "FAKE_NMCLI_WAIT_FOR", "FAKE_NMCLI_WAIT_ONLY", "FAKE_NMCLI_SLEEP"};

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace

FakeNmcli::FakeNmcli() : old_path_(qgetenv("PATH")) {
  // Values left over in the environment would otherwise change how this object's calls behave.
  for (const char* name : kVariables) qunsetenv(name);
  const QByteArray fake_dir =
      QFile::encodeName(QStringLiteral(ALBUMHOUND_TEST_DATA "/fake_nmcli"));
  // The old entries stay behind the fake's folder, so other programs are still found.
  qputenv("PATH", fake_dir + ':' + old_path_);
  qputenv("FAKE_NMCLI_LOG", QFile::encodeName(dir_.filePath("calls.log")));
}

FakeNmcli::~FakeNmcli() {
  // Lets go of a call still being held; this must happen here, because dir_ is removed once the
  // destructor body is done.
  Release();
  qputenv("PATH", old_path_);
  for (const char* name : kVariables) qunsetenv(name);
}

void FakeNmcli::SetListing(const QByteArray& output) {
  const QString path = dir_.filePath("listing");
  WriteFile(path, output);
  qputenv("FAKE_NMCLI_LIST", QFile::encodeName(path));
}

void FakeNmcli::SetActive(const QByteArray& output) {
  const QString path = dir_.filePath("active");
  WriteFile(path, output);
  qputenv("FAKE_NMCLI_ACTIVE", QFile::encodeName(path));
}

void FakeNmcli::SetExitCode(int code) {
  qputenv("FAKE_NMCLI_EXIT", QByteArray::number(code));
}

void FakeNmcli::SetUpExitCode(int code) {
  qputenv("FAKE_NMCLI_UP_EXIT", QByteArray::number(code));
}

void FakeNmcli::CrashUp() { qputenv("FAKE_NMCLI_UP_CRASH", "1"); }

void FakeNmcli::HoldUntilReleased() {
  // A file left by an earlier Release() would end the new hold at once.
  QFile::remove(dir_.filePath("release"));
  qunsetenv("FAKE_NMCLI_WAIT_ONLY");
  qputenv("FAKE_NMCLI_WAIT_FOR", QFile::encodeName(dir_.filePath("release")));
}

void FakeNmcli::HoldUpUntilReleased() {
  // This clears FAKE_NMCLI_WAIT_ONLY, so the limit to "up" has to be set after it.
  HoldUntilReleased();
  qputenv("FAKE_NMCLI_WAIT_ONLY", "up");
}

void FakeNmcli::Release() { WriteFile(dir_.filePath("release"), "go"); }

void FakeNmcli::MakeMissing() {
  const QString empty = dir_.filePath("empty_path");
  QDir().mkpath(empty);
  // Replaces the whole PATH, so an installed nmcli is not found either; the destructor puts
  // old_path_ back.
  qputenv("PATH", QFile::encodeName(empty));
}

QList<QStringList> FakeNmcli::Calls() const {
  QList<QStringList> calls;
  QFile file(dir_.filePath("calls.log"));
  if (!file.open(QIODevice::ReadOnly)) return calls;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // A log that ends in a newline splits into one empty piece too many.
    if (line.isEmpty()) continue;
    QStringList arguments;
    for (const QJsonValue& value : QJsonDocument::fromJson(line).array()) {
      arguments.append(value.toString());
    }
    calls.append(arguments);
  }
  return calls;
}

QList<QStringList> FakeNmcli::WaitForCalls(int count, int timeout_ms) const {
  QDeadlineTimer deadline(timeout_ms);
  QList<QStringList> calls = Calls();
  while (calls.size() < count && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
    calls = Calls();
  }
  return calls;
}

void FakeNmcli::WhenCalled(const QStringList& arguments,
                           std::function<void()> act, int timeout_ms) {
  // As a child of scope_, the timer dies with this object, so the lambda cannot run with a
  // dangling `this`.
  auto* timer = new QTimer(scope_.get());
  auto deadline = std::make_shared<QDeadlineTimer>(timeout_ms);
  QObject::connect(timer, &QTimer::timeout, [=, this] {
    if (!Calls().contains(arguments) && !deadline->hasExpired()) return;
    // Stopped before act(), which may run an event loop in which the timer would fire again.
    // deleteLater() is needed because the timer is still emitting the signal that runs this
    // lambda.
    timer->stop();
    timer->deleteLater();
    act();
  });
  timer->start(10);
}

}  // namespace albumhound::testing

#ifndef ALBUMHOUND_TESTS_SUPPORT_TEST_SERVER_PROCESS_H_
#define ALBUMHOUND_TESTS_SUPPORT_TEST_SERVER_PROCESS_H_

// Header only, so that benchmarks can use it as well as tests.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace albumhound::testing {

// The local test server that the end-to-end tests start.
inline QString TestServerScript() {
  return QStringLiteral(ALBUMHOUND_TOOLS_DIR "/test_server.py");
}

// One request as the test server received it. Texts are the bytes sent.
struct RecordedRequest {
  QByteArray request_line;  // "GET /freedb_search.php?... HTTP/1.0"
  QByteArray target;
  bool proxy_form = false;  // absolute URI: the request was meant for a proxy
  double time = 0;          // when it arrived, in seconds since the epoch
  int connection = 0;       // the server's number of its connection, from 1
  QList<QPair<QByteArray, QByteArray>> headers;  // in the order sent

  bool HasHeader(const QByteArray& name) const {
    for (const auto& h : headers) {
      if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  }
  QByteArray Header(const QByteArray& name) const {
    for (const auto& h : headers) {
      if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return QByteArray();
  }
};

// tools/test_server.py running on a free 127.0.0.1 port for the life of the
// object, with the given switches (see the script's --help), e.g.
//   TestServerProcess server(script, {QStringLiteral("--block-delay"),
//                                     QStringLiteral("0.01")});
//   settings.DefaultConnect = false;
//   settings.Proxi = server.ProxyAddress();
// The server ends when the object goes (its standard input closes), and by
// itself after a few minutes without requests.
class TestServerProcess {
 public:
  TestServerProcess(const QString& script, const QStringList& switches) {
    if (!dir_.isValid()) {
      error_ = QStringLiteral("no temporary folder");
      return;
    }
    log_path_ = dir_.filePath(QStringLiteral("requests.jsonl"));
    QStringList args{script,
                     QStringLiteral("--watch-stdin"),
                     QStringLiteral("--idle-exit"),
                     QStringLiteral("300"),
                     QStringLiteral("--log"),
                     log_path_};
    args += switches;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("python3"), args);
    if (!process_.waitForStarted(10000)) {
      error_ =
          QStringLiteral("python3 did not start: ") + process_.errorString();
      return;
    }
    const QDeadlineTimer deadline(15000);
    while (!process_.canReadLine() && !deadline.hasExpired() &&
           process_.state() == QProcess::Running) {
      process_.waitForReadyRead(int(deadline.remainingTime()));
    }
    bool ok = false;
    port_ = process_.readLine().trimmed().toInt(&ok);
    if (!ok || port_ <= 0) {
      port_ = 0;
      error_ = QStringLiteral("the test server printed no port");
    }
  }

  ~TestServerProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }

  TestServerProcess(const TestServerProcess&) = delete;
  TestServerProcess& operator=(const TestServerProcess&) = delete;

  bool ok() const { return port_ > 0; }
  const QString& error() const { return error_; }
  int port() const { return port_; }
  // "127.0.0.1:PORT", for Settings::Proxi or CurlFetchOptions::connect_to.
  QByteArray ProxyAddress() const {
    return QByteArrayLiteral("127.0.0.1:") + QByteArray::number(port_);
  }

  // Every request received so far, oldest first.
  QList<RecordedRequest> Requests() const {
    QList<RecordedRequest> out;
    QFile file(log_path_);
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      if (o.isEmpty()) continue;
      RecordedRequest r;
      r.request_line =
          o.value(QLatin1String("request_line")).toString().toLatin1();
      r.target = o.value(QLatin1String("target")).toString().toLatin1();
      r.proxy_form = o.value(QLatin1String("proxy_form")).toBool();
      r.time = o.value(QLatin1String("time")).toDouble();
      r.connection = o.value(QLatin1String("connection")).toInt();
      for (const QJsonValue& h : o.value(QLatin1String("headers")).toArray()) {
        const QJsonArray pair = h.toArray();
        r.headers.append({pair.at(0).toString().toLatin1(),
                          pair.at(1).toString().toLatin1()});
      }
      out.append(r);
    }
    return out;
  }

 private:
  QTemporaryDir dir_;
  QString log_path_;
  QProcess process_;
  QString error_;
  int port_ = 0;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_TEST_SERVER_PROCESS_H_

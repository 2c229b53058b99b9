#include "app/single_instance.h"

#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdio>

namespace albumhound {
namespace {

constexpr char kRaise[] = "raise\n";
constexpr int kAnswerMs = 2000;
// How long a start waits for a running copy that holds the lock to answer.
constexpr int kStartWaitMs = 20000;
// Spare socket names beside the socket path, for when something else lies
// there.
constexpr int kSpareNames = 8;

enum class PathKind { kNothing, kSocket, kOther };

// lstat, so that a planted link counts as something else.
PathKind KindAt(const QString& path) {
  struct stat info {};
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) {
    return errno == ENOENT ? PathKind::kNothing : PathKind::kOther;
  }
  return S_ISSOCK(info.st_mode) ? PathKind::kSocket : PathKind::kOther;
}

}  // namespace

SingleInstance::SingleInstance(QString socket_path, QObject* parent)
    : QObject(parent), socket_path_(std::move(socket_path)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultSocketPath() {
  QString folder =
      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/Houndpad");
}

QString SingleInstance::SocketName(int index) const {
  if (index == 0) return socket_path_;
  return socket_path_ + u'-' + QString::number(index);
}

bool SingleInstance::AskToRaise() const {
  for (int index = 0; index <= kSpareNames; ++index) {
    const QString name = SocketName(index);
    if (KindAt(name) != PathKind::kSocket) continue;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kAnswerMs)) continue;
    socket.write(kRaise);
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
      socket.waitForDisconnected(kAnswerMs);
    }
    return true;
  }
  return false;
}

bool SingleInstance::Start() {
  if (AskToRaise()) return false;
  lock_ = std::make_unique<QLockFile>(socket_path_ + QStringLiteral(".lock"));
  // Held for the whole run, so no age makes it stale; only a lock whose
  // process has died is.
  lock_->setStaleLockTime(0);
  const QDeadlineTimer deadline(kStartWaitMs);
  while (!lock_->tryLock(0)) {
    if (lock_->error() != QLockFile::LockFailedError) {
      // No lock can be made here at all; the socket is all there is.
      lock_.reset();
      break;
    }
    // A copy holds it; it may still be on its way to listening.
    if (AskToRaise()) return false;
    if (deadline.hasExpired()) {
      std::fputs("Albumhound is running already but does not answer.\n",
                 stderr);
      return false;
    }
    QThread::msleep(100);
  }
  Listen();
  return true;
}

void SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  for (int index = 0; index <= kSpareNames; ++index) {
    const QString name = SocketName(index);
    const PathKind kind = KindAt(name);
    if (kind == PathKind::kOther) continue;
    // Nobody answered on it: a socket there is stale.
    if (kind == PathKind::kSocket) QLocalServer::removeServer(name);
    if (server_->listen(name)) return;
  }
  // Without a socket a second start is still kept out by the lock; it just
  // cannot raise this window.
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto read = [this, socket] {
      // Anything of this user may connect; only the one request counts.
      if (socket->canReadLine()) {
        if (socket->readLine(64) == kRaise) emit RaiseRequested();
        socket->abort();
      } else if (socket->bytesAvailable() > 64) {
        socket->abort();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, [socket, read] {
      read();
      socket->deleteLater();
    });
    read();
  }
}

}  // namespace albumhound

#include "app/single_instance.h"

#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>

#include "platform/hand_over_message.h"

namespace albumhound {
namespace {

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

QString SingleInstance::SocketName(int index) const {
  if (index == 0) return socket_path_;
  return socket_path_ + u'-' + QString::number(index);
}

bool SingleInstance::HandOver(const QByteArray& message) const {
  for (int index = 0; index <= kSpareNames; ++index) {
    const QString name = SocketName(index);
    if (KindAt(name) != PathKind::kSocket) continue;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kAnswerMs)) continue;
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kAnswerMs)) {
    }
    if (socket.bytesToWrite() > 0) continue;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
      socket.waitForDisconnected(kAnswerMs);
    }
    return true;
  }
  return false;
}

bool SingleInstance::Start(const QStringList& files) {
  const QByteArray message = EncodeHandOver(files);
  handed_over_ = HandOver(message);
  if (handed_over_) return false;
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
    handed_over_ = HandOver(message);
    if (handed_over_) return false;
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
    if (received_.size() >= kMaxClients) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    received_.insert(socket, QByteArray());
    // Anything of this user may connect: one message within a while, or
    // the connection goes.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, socket] { Drop(socket); });
    timer->start(kReadTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this,
            [this, socket] { Read(socket); });
    connect(socket, &QLocalSocket::disconnected, this,
            [this, socket] { Read(socket); });
    Read(socket);
  }
}

void SingleInstance::Read(QLocalSocket* socket) {
  auto buffer = received_.find(socket);
  if (buffer == received_.end()) return;
  buffer->append(socket->read(kMaxHandOverBytes + 1 - buffer->size()));
  QStringList paths;
  const HandOverRead read = DecodeHandOver(*buffer, &paths);
  if (read == HandOverRead::kIncomplete &&
      buffer->size() <= kMaxHandOverBytes &&
      socket->state() == QLocalSocket::ConnectedState) {
    return;
  }
  Drop(socket);
  if (read != HandOverRead::kComplete) return;
  // The sender checked them; the files may have gone since, and whoever
  // else sent the message checked nothing.
  QStringList files;
  for (const QString& path : paths) {
    if (HandOverPathProblem(path).isEmpty()) files.append(path);
  }
  if (!files.isEmpty()) emit OpenRequested(files);
  emit RaiseRequested();
}

void SingleInstance::Drop(QLocalSocket* socket) {
  if (received_.remove(socket) == 0) return;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

}  // namespace albumhound

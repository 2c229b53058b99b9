#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace albumhound {
namespace {

constexpr char kRaise[] = "raise\n";
constexpr int kAnswerMs = 2000;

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

bool SingleInstance::AskToRaise() const {
  QLocalSocket socket;
  socket.connectToServer(socket_path_);
  if (!socket.waitForConnected(kAnswerMs)) return false;
  socket.write(kRaise);
  socket.waitForBytesWritten(kAnswerMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) {
    socket.waitForDisconnected(kAnswerMs);
  }
  return true;
}

bool SingleInstance::Start() {
  if (AskToRaise()) return false;
  // A copy starting at this moment waits here until this one listens (or
  // gave up), then finds it. A lock of a copy that died is taken over.
  QLockFile lock(socket_path_ + QStringLiteral(".lock"));
  lock.tryLock(10 * kAnswerMs);
  if (AskToRaise()) return false;
  // Nobody answers on the socket: whatever is left there is stale.
  QLocalServer::removeServer(socket_path_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  // Failing to listen (an unusable folder) must not stop the program.
  server_->listen(socket_path_);
  return true;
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

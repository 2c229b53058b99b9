#ifndef ALBUMHOUND_APP_SINGLE_INSTANCE_H_
#define ALBUMHOUND_APP_SINGLE_INSTANCE_H_

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace albumhound {

// One running copy per user. The running copy holds a lock file beside the
// socket for as long as it lives; that alone keeps a second copy out. It
// also listens on a local socket, where a later start hands over the
// catalogues it was given (or none) and asks it to come to the front before
// it ends. A lock or socket left by a crashed copy is cleared, so it never
// blocks a start; anything else at the socket path (a directory, a file) is
// left alone and a spare name beside it is used.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // A client that sends no whole message within this time is dropped.
  static constexpr int kReadTimeoutMs = 2000;
  // Clients read at the same time; more are turned away.
  static constexpr int kMaxClients = 8;

  // `socket_path` is the full path of the socket; its lock is
  // `socket_path` + ".lock".
  explicit SingleInstance(QString socket_path, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this is now the running copy. False when another copy runs:
  // `files` (absolute paths that HandOverPathProblem accepts) have been
  // handed to it and it has been asked to raise its window, when it answers
  // within a while; HandedOver() tells which.
  bool Start(const QStringList& files = {});
  bool HandedOver() const { return handed_over_; }

 signals:
  // Another start asked this copy to bring its window to the front.
  void RaiseRequested();
  // Another start named these catalogues to open: existing regular files,
  // by absolute path, in its order. Comes before RaiseRequested.
  void OpenRequested(const QStringList& files);

 private:
  // The socket path, or for `index` > 0 a spare name beside it.
  QString SocketName(int index) const;
  // Hands `message` to a running copy; false when none takes it.
  bool HandOver(const QByteArray& message) const;
  // Listens on the first name that holds no other kind of file.
  void Listen();
  void Accept();
  // Reads what `socket` sent so far; a whole message is acted on.
  void Read(QLocalSocket* socket);
  // Ends the connection and forgets it.
  void Drop(QLocalSocket* socket);

  QString socket_path_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  // What each connected client sent so far.
  QHash<QLocalSocket*, QByteArray> received_;
  bool handed_over_ = false;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_SINGLE_INSTANCE_H_

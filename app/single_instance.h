#ifndef ALBUMHOUND_APP_SINGLE_INSTANCE_H_
#define ALBUMHOUND_APP_SINGLE_INSTANCE_H_

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace albumhound {

// One running copy per user. The running copy holds a lock file beside the
// socket for as long as it lives; that alone keeps a second copy out. It
// also listens on a local socket, where a later start asks it to come to
// the front before it ends. A lock or socket left by a crashed copy is
// cleared, so it never blocks a start; anything else at the socket path
// (a directory, a file) is left alone and a spare name beside it is used.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `socket_path` is the full path of the socket; its lock is
  // `socket_path` + ".lock".
  explicit SingleInstance(QString socket_path, QObject* parent = nullptr);
  ~SingleInstance() override;

  // "Houndpad" in this user's runtime folder.
  static QString DefaultSocketPath();

  // True when this is now the running copy. False when another copy runs:
  // it has been asked to raise its window (if it answers within a while).
  bool Start();

 signals:
  // Another start asked this copy to bring its window to the front.
  void RaiseRequested();

 private:
  // The socket path, or for `index` > 0 a spare name beside it.
  QString SocketName(int index) const;
  // Asks a running copy to raise; false when none answers.
  bool AskToRaise() const;
  // Listens on the first name that holds no other kind of file.
  void Listen();
  void Accept();

  QString socket_path_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_SINGLE_INSTANCE_H_

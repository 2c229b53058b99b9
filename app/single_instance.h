#ifndef ALBUMHOUND_APP_SINGLE_INSTANCE_H_
#define ALBUMHOUND_APP_SINGLE_INSTANCE_H_

#include <QObject>
#include <QString>

class QLocalServer;

namespace albumhound {

// One running copy per user. The first copy listens on a local socket; a
// later one finds it there, asks it to come to the front and ends. Start-ups
// at the same moment are put in turn by a lock file beside the socket, and a
// socket left by a crashed copy is cleared, so it never blocks a start.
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
  // it has been asked to raise its window.
  bool Start();

 signals:
  // Another start asked this copy to bring its window to the front.
  void RaiseRequested();

 private:
  // Asks a running copy to raise; false when none answers.
  bool AskToRaise() const;
  void Accept();

  QString socket_path_;
  QLocalServer* server_ = nullptr;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_SINGLE_INSTANCE_H_

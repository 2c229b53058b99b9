#ifndef ALBUMHOUND_PLATFORM_DIAL_UP_H_
#define ALBUMHOUND_PLATFORM_DIAL_UP_H_

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QProcess;

namespace albumhound {

// The device's dial-up program, its folder, and the exit code that means
// "still running".
inline constexpr char16_t kDialUpProgram[] = u"\\Windows\\rnaapp.exe";
inline constexpr char16_t kDialUpFolder[] = u"\\Windows";
inline constexpr int kStillActive = 259;

// The parameters that make the dial-up program dial `entry`: -e"entry" -m -p.
// The name goes in as it is, without escaping.
QString DialUpParameters(const QString& entry);

// The entry named by the -e switch of `parameters`: what follows -e" up to the
// last double quote, so a name that holds quotes itself comes back whole.
// nullopt when `parameters` does not begin with -e".
std::optional<QString> DialUpEntry(const QString& parameters);

// Starting a dial-up and ending it again.
class DialUp : public QObject {
  Q_OBJECT

 public:
  // Starts `program` with `parameters` in `folder` and keeps hold of the
  // process, as a shell-execute call that asks for the process handle would.
  // False when nothing could be started. A process started earlier is
  // released, not stopped.
  virtual bool Start(const QString& program, const QString& parameters,
                     const QString& folder) = 0;
  // The exit code of the process started last: kStillActive while it runs.
  // Before any successful Start, 0.
  virtual int ExitCode() const = 0;
  // Ends the connections this program started, each once, and forgets them;
  // does nothing when it started none.
  virtual void HangUp() = 0;

 signals:
  // The process started last has ended.
  void Ended();
};

// NetworkManager as the dial-up program. The only program it knows is
// kDialUpProgram: for it, `nmcli connection up id NAME` runs for the entry of
// its -e switch, with NAME as one argument (no shell sees it). Anything else,
// or an nmcli that cannot be started, fails to start. HangUp runs
// `nmcli connection down id NAME` for each entry brought up, without waiting
// for it.
class NmcliDialUp final : public DialUp {
  Q_OBJECT

 public:
  NmcliDialUp();
  ~NmcliDialUp() override;

  bool Start(const QString& program, const QString& parameters,
             const QString& folder) override;
  int ExitCode() const override;
  void HangUp() override;

  // The entries brought up so far, in the order they were first started.
  const QStringList& StartedEntries() const { return started_; }

 private:
  std::unique_ptr<QProcess> process_;
  QStringList started_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_DIAL_UP_H_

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
  // False when nothing could be started. A dial started earlier and still
  // running is abandoned.
  virtual bool Start(const QString& program, const QString& parameters,
                     const QString& folder) = 0;
  // The exit code of the dial started last: kStillActive while it runs, 0
  // when it worked, anything else when it failed. Before any successful
  // Start, 0.
  virtual int ExitCode() const = 0;
  // Gives up the dial that runs, if one does: it is stopped, whatever it
  // achieves is not this program's to end, and Ended does not follow.
  // ExitCode then reads as a failure.
  virtual void Abandon() = 0;
  // Ends the connections this program started, each once, and forgets them;
  // does nothing when it started none.
  virtual void HangUp() = 0;

 signals:
  // The process started last has ended.
  void Ended();
};

// NetworkManager as the dial-up program. The only program it knows is
// kDialUpProgram: for it, `nmcli -t -f NAME connection show --active` runs
// first, then `nmcli connection up id NAME` for the entry of its -e switch,
// unless that entry is active already (then the dial ends at once with 0).
// NAME is one argument; no shell sees it. Anything else, or an nmcli that
// cannot be started, fails to start; a list that fails fails the dial. An
// entry counts as brought up, and HangUp runs `nmcli connection down id NAME`
// for it without waiting, only when this program's `up` for it exited 0.
class NmcliDialUp final : public DialUp {
  Q_OBJECT

 public:
  NmcliDialUp();
  ~NmcliDialUp() override;

  bool Start(const QString& program, const QString& parameters,
             const QString& folder) override;
  int ExitCode() const override;
  void Abandon() override;
  void HangUp() override;

  // The entries brought up so far, in the order they were first started.
  const QStringList& StartedEntries() const { return started_; }

 private:
  // Runs nmcli with `arguments` as the dial's current step, `done` to follow
  // its end; false when it does not start.
  bool RunStep(const QStringList& arguments, bool read_output,
               void (NmcliDialUp::*done)());
  void ActiveListed();
  void UpEnded();
  void Finish(int exit_code);

  std::unique_ptr<QProcess> process_;
  QString entry_;
  int exit_code_ = 0;
  QStringList started_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_DIAL_UP_H_

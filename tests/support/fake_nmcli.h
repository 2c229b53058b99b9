#ifndef ALBUMHOUND_TESTS_SUPPORT_FAKE_NMCLI_H_
#define ALBUMHOUND_TESTS_SUPPORT_FAKE_NMCLI_H_

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace albumhound::testing {

// The argument lists of the program's nmcli calls, as Calls() gives them.
inline const QStringList kNmcliListing = {"-t", "-f", "NAME", "connection",
                                          "show"};
inline const QStringList kNmcliActive = {"-t",         "-f",   "NAME",
                                         "connection", "show", "--active"};
inline QStringList NmcliUp(const QString& entry) {
  return {"connection", "up", "id", entry};
}
inline QStringList NmcliDown(const QString& entry) {
  return {"connection", "down", "id", entry};
}

// Puts the fake nmcli of tests/data first on PATH for the life of the object
// and reads back what it was called with. Each object starts with empty
// connection lists (none active), exit code 0 and no delay.
class FakeNmcli {
 public:
  FakeNmcli();
  ~FakeNmcli();
  FakeNmcli(const FakeNmcli&) = delete;
  FakeNmcli& operator=(const FakeNmcli&) = delete;

  // What "nmcli -t -f NAME connection show" prints.
  void SetListing(const QByteArray& output);
  // What "nmcli -t -f NAME connection show --active" prints.
  void SetActive(const QByteArray& output);
  // The exit code of every call; SetUpExitCode overrides it for "up".
  void SetExitCode(int code);
  void SetUpExitCode(int code);
  // "connection up" then dies of a signal.
  void CrashUp();
  // Every call then waits until Release() (or 20 s have passed).
  void HoldUntilReleased();
  // The same for "connection up" only.
  void HoldUpUntilReleased();
  void Release();
  // No nmcli anywhere on PATH.
  void MakeMissing();

  // The argument lists of the calls so far, in order.
  QList<QStringList> Calls() const;
  // Waits (processing events) until at least `count` calls were logged or
  // `timeout_ms` have passed; returns Calls().
  QList<QStringList> WaitForCalls(int count, int timeout_ms = 10000) const;
  // Returns at once; `act` runs from the event loop once a call with
  // `arguments` has been logged, or after `timeout_ms` all the same, so that
  // a test never hangs on it. Never after this object has gone.
  void WhenCalled(const QStringList& arguments, std::function<void()> act,
                  int timeout_ms = 10000);

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QObject> scope_ = std::make_unique<QObject>();
  QByteArray old_path_;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_FAKE_NMCLI_H_

#ifndef ALBUMHOUND_TESTS_SUPPORT_FAKE_NMCLI_H_
#define ALBUMHOUND_TESTS_SUPPORT_FAKE_NMCLI_H_

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace albumhound::testing {

// Puts the fake nmcli of tests/data first on PATH for the life of the object
// and reads back what it was called with. Each object starts with an empty
// connection list, exit code 0 and no delay.
class FakeNmcli {
 public:
  FakeNmcli();
  ~FakeNmcli();
  FakeNmcli(const FakeNmcli&) = delete;
  FakeNmcli& operator=(const FakeNmcli&) = delete;

  // What "nmcli -t -f NAME connection show" prints.
  void SetListing(const QByteArray& output);
  void SetExitCode(int code);
  // Every call then waits until Release() (or 20 s have passed).
  void HoldUntilReleased();
  void Release();
  // No nmcli anywhere on PATH.
  void MakeMissing();

  // The argument lists of the calls so far, in order.
  QList<QStringList> Calls() const;
  // Waits (processing events) until at least `count` calls were logged or
  // `timeout_ms` have passed; returns Calls().
  QList<QStringList> WaitForCalls(int count, int timeout_ms = 10000) const;

 private:
  QTemporaryDir dir_;
  QByteArray old_path_;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_FAKE_NMCLI_H_

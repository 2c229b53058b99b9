#ifndef ALBUMHOUND_TESTS_SUPPORT_CLI_RUN_H_
#define ALBUMHOUND_TESTS_SUPPORT_CLI_RUN_H_

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>

namespace albumhound::testing {

struct CliResult {
  int exit_code = -1;  // also when the tool crashed or never ended
  QByteArray out;
  QByteArray err;
};

struct CliOptions {
  // The tool's environment; the test's own when left empty.
  QProcessEnvironment environment;
  // Runs in the tool's process before it starts.
  std::function<void()> in_child = nullptr;
  int timeout_ms = 60000;
};

// Runs albumhound-cli with `args` to its end. A run that does not end in
// time is killed and fails the test, so that no test waits forever on it.
CliResult RunCli(const QStringList& args, const CliOptions& options = {});

// `text` cut at its line ends, without the empty piece after the last one.
QList<QByteArray> Lines(const QByteArray& text);

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_CLI_RUN_H_

/*
 * Runs the command-line tool as a child process and gathers its exit code and both output streams
 * for a test. Lines then splits such output for comparison.
 */
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace albumhound::testing {

CliResult RunCli(const QStringList& args, const CliOptions& options) {
  QProcess cli;
  if (!options.environment.isEmpty()) {
    cli.setProcessEnvironment(options.environment);
  }
  if (options.in_child) cli.setChildProcessModifier(options.in_child);
  cli.start(QStringLiteral(ALBUMHOUND_CLI), args);
  CliResult result;
  if (!cli.waitForStarted(10000) || !cli.waitForFinished(options.timeout_ms)) {
    // Also reached when the tool cannot start within ten seconds. The second wait lets the killed
    // process end before its QProcess is destroyed; exit_code stays -1.
    cli.kill();
    cli.waitForFinished(5000);
    ADD_FAILURE() << "albumhound-cli did not finish";
    result.err = "did not finish";
    return result;
  }
  // After a crash exitCode() means nothing, so -1 stands in.
  result.exit_code =
      cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  result.out = cli.readAllStandardOutput();
  result.err = cli.readAllStandardError();
  return result;
}

QList<QByteArray> Lines(const QByteArray& text) {
  QList<QByteArray> lines = text.split('\n');
  // Drops one empty piece at most: "a\n\n" gives "a" and "", and empty text gives no lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace albumhound::testing

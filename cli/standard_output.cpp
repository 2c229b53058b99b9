/*
 * Wraps the standard output descriptor for whole-buffer writes and a terminal check.
 */
#include "cli/standard_output.h"

#include <unistd.h>

#include <QFile>

namespace albumhound::cli {

bool WriteStdout(const QByteArray& bytes) {
  QFile out;
  if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly,
                QFileDevice::DontCloseHandle)) {
    return false;
  }
  // QFile buffers, so a failed write may show only in flush().
  return out.write(bytes) == bytes.size() && out.flush();
}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace albumhound::cli

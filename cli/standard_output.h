#ifndef ALBUMHOUND_CLI_STANDARD_OUTPUT_H_
#define ALBUMHOUND_CLI_STANDARD_OUTPUT_H_

#include <QByteArray>

namespace albumhound::cli {

// Writes the bytes to standard output unchanged; false when not all of them
// could be written (a closed pipe, a full disk).
bool WriteStdout(const QByteArray& bytes);

// Whether standard output is a terminal, where a catalogue file's bytes would
// be noise at best and escape sequences at worst.
bool StdoutIsTerminal();

}  // namespace albumhound::cli

#endif  // ALBUMHOUND_CLI_STANDARD_OUTPUT_H_

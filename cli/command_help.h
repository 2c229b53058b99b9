#ifndef ALBUMHOUND_CLI_COMMAND_HELP_H_
#define ALBUMHOUND_CLI_COMMAND_HELP_H_

#include <QString>
#include <QStringList>

namespace albumhound::cli {

// The text of --help: every command and the exit statuses.
QString ProgramHelp();

// The text of "help COMMAND" and "COMMAND --help"; empty for a command that
// does not exist.
QString CommandHelp(const QString& command);

// Whether the arguments of a command ask for its help: "--help" or "-h"
// before any "--".
bool AsksForHelp(const QStringList& args);

}  // namespace albumhound::cli

#endif  // ALBUMHOUND_CLI_COMMAND_HELP_H_

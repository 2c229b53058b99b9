#ifndef ALBUMHOUND_CLI_COMMANDS_H_
#define ALBUMHOUND_CLI_COMMANDS_H_

#include <QStringList>
#include <QTextStream>

namespace albumhound::cli {

// Each command gets the arguments after its name and returns the exit status.
int RunShow(QStringList args, QTextStream& out, QTextStream& err);
int RunDump(QStringList args, QTextStream& err);
int RunPack(QStringList args, QTextStream& err);
int RunExport(QStringList args, QTextStream& err);
int RunSearch(const QStringList& args, QTextStream& out, QTextStream& err);

// The help of the search command.
const char* SearchUsage();

}  // namespace albumhound::cli

#endif  // ALBUMHOUND_CLI_COMMANDS_H_

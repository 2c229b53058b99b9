#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/exit_status.h"

namespace {

using albumhound::cli::ExitStatus;

int Usage(QTextStream& err, const QString& message) {
  err << "albumhound-cli: " << message << " (see albumhound-cli --help)\n";
  return static_cast<int>(ExitStatus::kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    // Not asked for: the help is the explanation of a usage error.
    err << albumhound::cli::ProgramHelp();
    return static_cast<int>(ExitStatus::kUsage);
  }
  const QString command = args.takeFirst();
  if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
      (command == QLatin1String("help") && args.isEmpty())) {
    out << albumhound::cli::ProgramHelp();
    return 0;
  }
  if (command == QLatin1String("--version")) {
    out << "albumhound-cli " ALBUMHOUND_VERSION "\n";
    return 0;
  }
  const QString help = albumhound::cli::CommandHelp(command);
  if (help.isEmpty()) {
    return Usage(err, QStringLiteral("unknown command '%1'").arg(command));
  }
  if (albumhound::cli::AsksForHelp(args)) {
    out << help;
    return 0;
  }
  if (command == QLatin1String("help")) {
    if (args.size() > 1) return Usage(err, QStringLiteral("help COMMAND"));
    const QString topic = albumhound::cli::CommandHelp(args[0]);
    if (topic.isEmpty()) {
      return Usage(err, QStringLiteral("no command '%1'").arg(args[0]));
    }
    out << topic;
    return 0;
  }
  if (command == QLatin1String("show"))
    return albumhound::cli::RunShow(args, out, err);
  if (command == QLatin1String("dump"))
    return albumhound::cli::RunDump(args, err);
  if (command == QLatin1String("pack"))
    return albumhound::cli::RunPack(args, err);
  if (command == QLatin1String("export"))
    return albumhound::cli::RunExport(args, err);
  return albumhound::cli::RunSearch(args, out, err);
}

/*
 * Entry point of the command-line tool: it takes the first argument as the command, passes the
 * remaining ones to the matching Run function and returns that function's result as the exit
 * status. The streams for standard output and standard error are made here and lent to the
 * commands. An unknown command is reported as a usage error.
 */
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_status.h"

namespace {

// Ends in an empty line because main prints the exit status table directly after it.
const char kUsage[] =
    "Usage: albumhound-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  show FILE.cqm            print the catalogue tree of a catalogue file\n"
    "  dump FILE.cqm            write the stored catalogue text to standard "
    "output\n"
    "  pack TEXT_FILE OUT.cqm   store a catalogue text as a catalogue file\n"
    "  search [--title] [--limit N | --no-limit] [--filter] "
    "[--proxy HOST:PORT]\n"
    "         [--source musicbrainz|gnudb|freedb] [--musicbrainz-url URL] "
    "[--rate N]\n"
    "         [--contact E-MAIL] [--gnudb-url URL] [--] WORDS... -o OUT.cqm\n"
    "                           search MusicBrainz (or gnudb, which needs "
    "--contact,\n"
    "                           or the CD database) and save the result\n"
    "  --help                   show this text\n"
    "\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  // Drops the program name. arguments() needs the application object, so app has to be created
  // first.
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help") ||
      args[0] == QLatin1String("-h") || args[0] == QLatin1String("help")) {
    out << kUsage << albumhound::cli::ExitStatusHelp();
    // Both cases print the same text, but a call without a command is a usage error (2), so a
    // script that lost its arguments does not see success.
    return args.isEmpty()
               ? static_cast<int>(albumhound::cli::ExitStatus::kUsage)
               : 0;
  }
  const QString command = args.takeFirst();
  if (command == QLatin1String("show"))
    return albumhound::cli::RunShow(args, out, err);
  if (command == QLatin1String("dump"))
    return albumhound::cli::RunDump(args, err);
  if (command == QLatin1String("pack"))
    return albumhound::cli::RunPack(args, err);
  if (command == QLatin1String("search")) {
    return albumhound::cli::RunSearch(args, out, err);
  }
  err << "albumhound-cli: unknown command '" << command
      << "' (see albumhound-cli --help)\n";
  return static_cast<int>(albumhound::cli::ExitStatus::kUsage);
}

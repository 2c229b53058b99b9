/*
 * Holds the help texts of the command-line tool as constants and hands them out as QStrings.
 * ProgramHelp joins the command list to the exit status table of ExitStatusHelp, and CommandHelp
 * picks one text by the command's name. The search text is not kept here: it comes from
 * SearchUsage, so that the help and the usage errors of search print the same words. AsksForHelp
 * lets a caller test a command's arguments before it decides between running the command and
 * showing its help.
 */
#include "cli/command_help.h"

#include "cli/commands.h"
#include "cli/exit_status.h"

namespace albumhound::cli {
namespace {

// The empty line at the end parts the list from the exit status table, which ProgramHelp puts
// right behind it.
const char kProgramUsage[] =
    "Usage: albumhound-cli COMMAND [ARGUMENTS]\n"
    "       albumhound-cli help COMMAND | --help | --version\n"
    "\n"
    "Commands:\n"
    "  show FILE.cqm            print the catalogue tree of a catalogue file\n"
    "  dump FILE.cqm            write the stored catalogue text to standard "
    "output\n"
    "  pack TEXT_FILE OUT.cqm   store a catalogue text as a catalogue file\n"
    "  export FILE.cqm --format json|csv [-o OUT|-]\n"
    "                           write the artists, albums and tracks as JSON "
    "or CSV\n"
    "  search [OPTIONS] [--] WORDS... -o OUT.cqm|-\n"
    "                           search MusicBrainz, gnudb or the CD database "
    "and save\n"
    "                           the result\n"
    "  help COMMAND             show the help of a command (also: COMMAND "
    "--help)\n"
    "  --help                   show this text\n"
    "  --version                show the version\n"
    "\n";

const char kShowHelp[] =
    "Usage: albumhound-cli show [--] FILE.cqm\n"
    "Prints the catalogue tree of a catalogue file: each artist, its albums\n"
    "indented below it and their tracks below them, with the year or track\n"
    "number, the time and the genre in aligned columns.\n";

const char kDumpHelp[] =
    "Usage: albumhound-cli dump [--] FILE.cqm\n"
    "Writes the catalogue text stored in a catalogue file to standard output,\n"
    "byte for byte: a code page line, then five lines per node (level, name,\n"
    "year or number, time, genre), each ending in CR LF.\n";

const char kPackHelp[] =
    "Usage: albumhound-cli pack [--] TEXT_FILE OUT.cqm\n"
    "Stores a catalogue text (as dump writes it) as the catalogue file\n"
    "OUT.cqm. An existing OUT.cqm is replaced only once the new one is\n"
    "complete.\n";

// The keys and columns named here are typed by hand, and Json and Csv write their own, so a change
// to the export format has to be made in both places.
const char kExportHelp[] =
    "Usage: albumhound-cli export [--] FILE.cqm --format json|csv [-o "
    "OUT|-]\n"
    "Writes the catalogue as artists, albums and tracks in UTF-8, to OUT or\n"
    "(without -o, or with -o -) to standard output. Every value is text.\n"
    "  json  {\"artists\":[{\"name\",\"albums\":[{\"title\",\"year\",\"time\","
    "\"genre\",\n"
    "        \"tracks\":[{\"number\",\"title\",\"time\",\"genre\"}]}]}]}\n"
    "  csv   RFC 4180, a header row, then one row per track, per album\n"
    "        without tracks and per artist without albums:\n"
    "        artist,album,year,album_time,genre,number,track,track_time,"
    "track_genre\n";

}  // namespace

QString ProgramHelp() {
  return QString::fromLatin1(kProgramUsage) +
         QString::fromLatin1(ExitStatusHelp());
}

// Names match exactly, case included: "Show" gets the same empty string as an unknown name.
QString CommandHelp(const QString& command) {
  if (command == QLatin1String("show")) return QString::fromLatin1(kShowHelp);
  if (command == QLatin1String("dump")) return QString::fromLatin1(kDumpHelp);
  if (command == QLatin1String("pack")) return QString::fromLatin1(kPackHelp);
  if (command == QLatin1String("export")) {
    return QString::fromLatin1(kExportHelp);
  }
  if (command == QLatin1String("search")) {
    return QString::fromLatin1(SearchUsage());
  }
  if (command == QLatin1String("help")) {
    return QStringLiteral(
        "Usage: albumhound-cli help [COMMAND]\n"
        "Shows the help of a command, or without one the list of commands.\n");
  }
  // An empty result is the only sign of an unknown command, so a caller has to test for it before
  // printing.
  return {};
}

bool AsksForHelp(const QStringList& args) {
  for (const QString& arg : args) {
    // After "--" an argument is a plain word or file name: "search -- --help -o OUT.cqm" looks for
    // the word "--help", so the answer here is false.
    if (arg == QLatin1String("--")) return false;
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      return true;
    }
  }
  return false;
}

}  // namespace albumhound::cli

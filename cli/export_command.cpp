// albumhound-cli export: a catalogue file as JSON or CSV, for other programs.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "platform/atomic_file.h"

namespace albumhound::cli {
namespace {

// The one-line form for error messages; Usage puts the program name in front. The long text for
// the help is kExportHelp.
const char kExportUsage[] = "export [--] FILE.cqm --format json|csv [-o OUT|-]";

// A JSON string: quotes, backslashes and control characters escaped, the
// rest as UTF-8.
void AppendJsonString(QByteArray& out, const QString& text) {
  out += '"';
  for (const char c : text.toUtf8()) {
    // Where char is signed, the bytes of a non-ASCII letter are negative and would pass the test
    // for < 0x20 below; as unsigned they are 0x80 or more and are copied as they are.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += "0123456789abcdef"[byte >> 4];
      out += "0123456789abcdef"[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// Writes "key":"value" with a comma behind it, so it fits every member of an object but the last,
// which has to be written without it. The key is not escaped and must be a plain literal.
void AppendJsonField(QByteArray& out, const char* key, const QString& value) {
  out += '"';
  out += key;
  out += "\":";
  AppendJsonString(out, value);
  out += ',';
}

// {"artists":[{"name":..,"albums":[{"title":..,"year":..,"time":..,
// "genre":..,"tracks":[{"number":..,"title":..,"time":..,"genre":..}]}]}]}
// with the keys in this order and every value a string, as the cells are.
QByteArray Json(const CatalogueTree& tree) {
  // On each level the comma goes before every node but the first, so none is left hanging before a
  // closing bracket, which JSON forbids. A tree without artists gives {"artists":[]}.
  QByteArray out = "{\"artists\":[";
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist;
       artist = tree.NextSibling(artist)) {
    if (artist != tree.FirstTopLevel()) out += ',';
    out += "\n{\"name\":";
    AppendJsonString(out, tree.GetCell(artist, kName));
    out += ",\"albums\":[";
    for (CatalogueNode* album = tree.FirstChild(artist); album;
         album = tree.NextSibling(album)) {
      if (album != tree.FirstChild(artist)) out += ',';
      out += "\n {";
      AppendJsonField(out, "title", tree.GetCell(album, kName));
      AppendJsonField(out, "year", tree.GetCell(album, kYearNumber));
      AppendJsonField(out, "time", tree.GetCell(album, kTime));
      AppendJsonField(out, "genre", tree.GetCell(album, kGenre));
      out += "\"tracks\":[";
      for (CatalogueNode* track = tree.FirstChild(album); track;
           track = tree.NextSibling(track)) {
        if (track != tree.FirstChild(album)) out += ',';
        out += "\n  {";
        AppendJsonField(out, "number", tree.GetCell(track, kYearNumber));
        AppendJsonField(out, "title", tree.GetCell(track, kName));
        AppendJsonField(out, "time", tree.GetCell(track, kTime));
        // The last member of the track is written by hand, since AppendJsonField would leave a
        // comma before the brace.
        out += "\"genre\":";
        AppendJsonString(out, tree.GetCell(track, kGenre));
        out += '}';
      }
      out += "]}";
    }
    out += "]}";
  }
  out += "]}\n";
  return out;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled; rows end in CR LF.
void AppendCsvRow(QByteArray& out, const QStringList& fields) {
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    QByteArray field = fields[i].toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\r') ||
        field.contains('\n')) {
      // The inner quotes are doubled before the outer ones are added, or the outer ones would be
      // doubled too: 7" mix becomes "7"" mix".
      field.replace("\"", "\"\"");
      field = '"' + field + '"';
    }
    out += field;
  }
  out += "\r\n";
}

// One row per track; an album without tracks and an artist without albums
// get a row of their own with the missing columns empty, so that nothing of
// the tree is left out.
QByteArray Csv(const CatalogueTree& tree) {
  QByteArray out;
  // The header sets nine columns, and each row below has to fill all nine in this order, or its
  // values slip under the wrong heading.
  AppendCsvRow(out, {QStringLiteral("artist"), QStringLiteral("album"),
                     QStringLiteral("year"), QStringLiteral("album_time"),
                     QStringLiteral("genre"), QStringLiteral("number"),
                     QStringLiteral("track"), QStringLiteral("track_time"),
                     QStringLiteral("track_genre")});
  for (CatalogueNode* artist = tree.FirstTopLevel(); artist;
       artist = tree.NextSibling(artist)) {
    const QString name = tree.GetCell(artist, kName);
    if (tree.FirstChild(artist) == nullptr) {
      // The name and eight empty fields; the album loop below then has nothing to do.
      AppendCsvRow(out, {name, {}, {}, {}, {}, {}, {}, {}, {}});
    }
    for (CatalogueNode* album = tree.FirstChild(artist); album;
         album = tree.NextSibling(album)) {
      // The five columns that all rows of an album share. They are repeated on each track row, so
      // a row can be sorted or filtered on its own.
      const QStringList album_fields = {
          name, tree.GetCell(album, kName), tree.GetCell(album, kYearNumber),
          tree.GetCell(album, kTime), tree.GetCell(album, kGenre)};
      if (tree.FirstChild(album) == nullptr) {
        // Five album fields and four empty track fields make up the nine columns.
        AppendCsvRow(out, album_fields + QStringList{{}, {}, {}, {}});
      }
      for (CatalogueNode* track = tree.FirstChild(album); track;
           track = tree.NextSibling(track)) {
        AppendCsvRow(
            out, album_fields + QStringList{tree.GetCell(track, kYearNumber),
                                            tree.GetCell(track, kName),
                                            tree.GetCell(track, kTime),
                                            tree.GetCell(track, kGenre)});
      }
    }
  }
  return out;
}

// Prints the error and returns the status, so that a caller can leave with "return Usage(...)";
// Fail works the same way for errors that are not about the command line.
int Usage(const QString& message, QTextStream& err) {
  err << "albumhound-cli export: " << message << "; usage: albumhound-cli "
      << kExportUsage << " (see albumhound-cli help export)\n";
  return static_cast<int>(ExitStatus::kUsage);
}

int Fail(const QString& message, QTextStream& err) {
  err << "albumhound-cli export: " << message << '\n';
  return static_cast<int>(ExitStatus::kFailed);
}

}  // namespace

// Reads the whole command line before it opens the catalogue, and builds the whole output in
// memory before it writes. A usage error or a catalogue that cannot be loaded therefore leaves an
// existing OUT as it was.
int RunExport(QStringList args, QTextStream& err) {
  QString file;
  QString format;
  // Starting with "-" makes a missing -o the same as "-o -".
  QString output = QStringLiteral("-");
  bool files_only = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // A lone "-" counts as a file name here, not as an option, and after "--" so does everything:
    // "--format csv -- -x.cqm" reads the file "-x.cqm".
    if (files_only || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
      if (!file.isEmpty()) return Usage(QStringLiteral("one FILE.cqm"), err);
      file = arg;
    } else if (arg == QLatin1String("--")) {
      files_only = true;
    } else if (arg == QLatin1String("--format") || arg == QLatin1String("-o")) {
      // Only the presence of a next argument is checked, not its look: "-o --format" takes
      // "--format" as the output name. When an option is repeated, the last value wins.
      if (i + 1 >= args.size())
        return Usage(arg + QStringLiteral(" needs a value"), err);
      (arg == QLatin1String("-o") ? output : format) = args[++i];
    } else {
      return Usage(QStringLiteral("unknown option '%1'").arg(arg), err);
    }
  }
  // Checked after the loop, because the file and the options may come in any order. An empty file
  // argument ends here as well.
  if (file.isEmpty()) return Usage(QStringLiteral("no FILE.cqm"), err);
  if (format != QLatin1String("json") && format != QLatin1String("csv")) {
    return Usage(
        format.isEmpty()
            ? QStringLiteral("no --format")
            : QStringLiteral("--format is json or csv, not '%1'").arg(format),
        err);
  }
  // Only an explicit empty value gets here, as the default is "-".
  if (output.isEmpty()) return Usage(QStringLiteral("-o needs a value"), err);

  CatalogueTree tree;
  QString error;
  if (!LoadCatalogue(tree, file, &error)) return Fail(error, err);
  const QByteArray bytes =
      format == QLatin1String("json") ? Json(tree) : Csv(tree);
  if (output == QLatin1String("-")) {
    if (!WriteStdout(bytes)) {
      return Fail(QStringLiteral("cannot write to standard output"), err);
    }
  } else if (!WriteFileAtomically(output, bytes, &error)) {
    return Fail(QStringLiteral("Cannot write %1: %2").arg(output, error), err);
  }
  return static_cast<int>(ExitStatus::kComplete);
}

}  // namespace albumhound::cli

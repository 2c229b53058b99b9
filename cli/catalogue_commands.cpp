#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "common/code_page.h"

namespace albumhound::cli {
namespace {

// Names longer than this push their own row's columns instead of everyone's.
constexpr int kMaxNameWidth = 60;
constexpr int kIndent = 2;
constexpr int kUsageStatus = static_cast<int>(ExitStatus::kUsage);

// Takes the file names out of `args`: a first "--" ends the options, so
// that a file named "-x" can be given; before it every "-x" is an option,
// and these commands have none but --help. True with the reason on `err`
// when the count is wrong or an option is unknown.
bool UsageError(QStringList& args, int count, const char* usage,
                QTextStream& err) {
  const qsizetype dashes = args.indexOf(QLatin1String("--"));
  for (qsizetype i = 0; i < (dashes < 0 ? args.size() : dashes); ++i) {
    if (args[i].startsWith(u'-') && args[i] != QLatin1String("-")) {
      err << "albumhound-cli: unknown option '" << args[i] << "'; usage: "
          << "albumhound-cli " << usage << " (see albumhound-cli --help)\n";
      return true;
    }
  }
  if (dashes >= 0) args.removeAt(dashes);
  if (args.size() == count) return false;
  err << "albumhound-cli: usage: albumhound-cli " << usage
      << " (see albumhound-cli --help)\n";
  return true;
}

int Fail(const QString& message, QTextStream& err) {
  err << "albumhound-cli: " << message << '\n';
  return 1;
}

// A cell as printed: control characters (C0, DEL, C1) become blanks, so a
// catalogue cannot drive the terminal (an escape sequence could set its
// title) and every row stays one line.
QString PrintableCell(const CatalogueTree& tree, CatalogueNode* node,
                      int column) {
  QString cell = tree.GetCell(node, column);
  for (QChar& c : cell) {
    if (c.category() == QChar::Other_Control) c = u' ';
  }
  return cell;
}

// The tree as indented names with the year/number, time and genre columns
// aligned after them, in the system code page.
QByteArray Render(const CatalogueTree& tree) {
  int widths[kColumnCount] = {};
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextInPreOrder(node)) {
    const int indent = kIndent * int(tree.LevelOf(node));
    widths[0] = std::max<int>(widths[0], indent + tree.GetCell(node, 0).size());
    for (int column = 1; column < kColumnCount; ++column) {
      widths[column] =
          std::max<int>(widths[column], tree.GetCell(node, column).size());
    }
  }
  widths[0] = std::min(widths[0], kMaxNameWidth);

  QString text;
  for (CatalogueNode* node = tree.FirstTopLevel(); node != nullptr;
       node = tree.NextInPreOrder(node)) {
    QString row(kIndent * int(tree.LevelOf(node)), u' ');
    row = (row + PrintableCell(tree, node, 0)).leftJustified(widths[0]);
    for (int column = 1; column < kColumnCount; ++column) {
      row += QStringLiteral("  ") +
             PrintableCell(tree, node, column).leftJustified(widths[column]);
    }
    while (row.endsWith(u' ')) row.chop(1);
    text += row + u'\n';
  }
  return ToAnsi(text);
}

}  // namespace

int RunShow(QStringList args, QTextStream& out, QTextStream& err) {
  if (UsageError(args, 1, "show FILE.cqm", err)) return kUsageStatus;
  CatalogueTree tree;
  QString error;
  if (!LoadCatalogue(tree, args[0], &error)) return Fail(error, err);
  out.flush();
  if (!WriteStdout(Render(tree))) {
    return Fail(QStringLiteral("cannot write to standard output"), err);
  }
  return 0;
}

int RunDump(QStringList args, QTextStream& err) {
  if (UsageError(args, 1, "dump FILE.cqm", err)) return kUsageStatus;
  QByteArray text;
  QString error;
  if (!ReadCatalogueText(args[0], &text, &error)) return Fail(error, err);
  if (!WriteStdout(text)) {
    return Fail(QStringLiteral("cannot write to standard output"), err);
  }
  return 0;
}

int RunPack(QStringList args, QTextStream& err) {
  if (UsageError(args, 2, "pack TEXT_FILE OUT.cqm", err)) return kUsageStatus;
  QFile input(args[0]);
  if (!input.open(QIODevice::ReadOnly)) {
    return Fail(
        QStringLiteral("Cannot open %1: %2").arg(args[0], input.errorString()),
        err);
  }
  const QByteArray text = input.readAll();
  if (input.error() != QFileDevice::NoError) {
    return Fail(
        QStringLiteral("Cannot read %1: %2").arg(args[0], input.errorString()),
        err);
  }
  // The tool is usually installed where it cannot write, and several copies
  // may run at once: its temporary file goes to a private folder of its own.
  QTemporaryDir temp_dir;
  if (!temp_dir.isValid()) {
    return Fail(QStringLiteral("Cannot create a temporary folder: %1")
                    .arg(temp_dir.errorString()),
                err);
  }
  QString error;
  if (!SaveCatalogueText(text, args[1], &error, temp_dir.path())) {
    return Fail(error, err);
  }
  return 0;
}

}  // namespace albumhound::cli

#include "cli/commands.h"

namespace albumhound::cli {

int RunShow(const QStringList&, QTextStream&, QTextStream& err) {
  err << "albumhound-cli: show is not available yet\n";
  return 1;
}

int RunDump(const QStringList&, QTextStream& err) {
  err << "albumhound-cli: dump is not available yet\n";
  return 1;
}

int RunPack(const QStringList&, QTextStream& err) {
  err << "albumhound-cli: pack is not available yet\n";
  return 1;
}

}  // namespace albumhound::cli

#include "cli/commands.h"

namespace albumhound::cli {

int RunSearch(const QStringList&, QTextStream&, QTextStream& err) {
  err << "albumhound-cli: search is not available yet\n";
  return 1;
}

}  // namespace albumhound::cli

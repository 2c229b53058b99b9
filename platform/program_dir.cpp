#include "platform/program_dir.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace albumhound {

QString ProgramDirectory() {
  if (QCoreApplication::instance() != nullptr) {
    return QCoreApplication::applicationDirPath();
  }
  // Without an application object Qt cannot tell; the kernel can.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace albumhound

/*
 * Judges from the type of what lies at a path whether a save may replace it, and words the
 * refusal.
 */
#include "platform/save_target.h"

#include <sys/stat.h>

#include <QFile>

namespace albumhound {
namespace {

// Called once regular files are ruled out, which is why no branch names them.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

bool CheckSaveTarget(const QString& path, QString* reason) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info;
  // stat follows links: a link counts as what it leads to.
  if (name.isEmpty() || ::stat(name.constData(), &info) != 0) return true;
  if (S_ISREG(info.st_mode)) return true;
  // nullptr is accepted; when the answer is true, *reason keeps its old value.
  if (reason != nullptr) {
    *reason = QStringLiteral("not a regular file (%1)")
                  .arg(QLatin1String(KindOf(info.st_mode)));
  }
  return false;
}

}  // namespace albumhound

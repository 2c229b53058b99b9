/*
 * Creates the kinds of file system entry a save may meet and checks afterwards that they are
 * unchanged. MakeTarget() and IsStillTarget() share one layout, in which LinkTarget() names the
 * entry behind a link. Types are read without opening anything, and content is read only once the
 * type is known to be a regular file, since opening a FIFO could block.
 */
#include "support/save_targets.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstring>

namespace albumhound::testing {
namespace {

QString LinkTarget(const QString& path) { return path + "-target"; }

bool WriteRegular(const QString& path, const QByteArray& content) {
  QFile file(path);
  // NewOnly makes the open fail when something is already there.
  return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
         file.write(content) == content.size();
}

bool MakeSocket(const QByteArray& name) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The >= keeps room for the terminating zero that addr{} supplies: with the 108 bytes of Linux,
  // 107 is the longest name.
  if (name.size() >= qsizetype(sizeof addr.sun_path)) return false;
  std::memcpy(addr.sun_path, name.constData(), name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // bind() is what creates the entry, and it fails if the name is taken.
  const bool ok =
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);  // the socket's name stays
  return ok;
}

}  // namespace

bool MakeTarget(const QString& path, TargetKind kind,
                const QByteArray& content) {
  const QByteArray name = QFile::encodeName(path);
  switch (kind) {
    case TargetKind::kFifo:
      return ::mkfifo(name.constData(), 0600) == 0;
    case TargetKind::kFolder:
      return QDir().mkdir(path);
    case TargetKind::kSocket:
      return MakeSocket(name);
    case TargetKind::kRegularFile:
      return WriteRegular(path, content);
    case TargetKind::kLinkToFifo:
    case TargetKind::kLinkToRegularFile:
      break;
  }
  const TargetKind target_kind = kind == TargetKind::kLinkToFifo
                                     ? TargetKind::kFifo
                                     : TargetKind::kRegularFile;
  // The target comes first, and the recursion is one level deep because target_kind is never a
  // link. For "/t/a" this makes "/t/a-target", then the link "/t/a" to it.
  return MakeTarget(LinkTarget(path), target_kind, content) &&
         ::symlink(QFile::encodeName(LinkTarget(path)).constData(),
                   name.constData()) == 0;
}

namespace {

mode_t TypeOf(const QString& path, bool follow) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info;
  const int rc = follow ? ::stat(name.constData(), &info)
                        : ::lstat(name.constData(), &info);
  // Zero equals none of the S_IF types, so a missing entry fails each comparison.
  return rc == 0 ? (info.st_mode & S_IFMT) : 0;
}

bool HoldsContent(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

}  // namespace

bool IsRefusedKind(TargetKind kind) {
  // Links are judged by what they lead to, so a link to a FIFO is refused too.
  return kind != TargetKind::kRegularFile &&
         kind != TargetKind::kLinkToRegularFile;
}

bool IsStillTarget(const QString& path, TargetKind kind,
                   const QByteArray& content) {
  switch (kind) {
    case TargetKind::kFifo:
      return TypeOf(path, false) == S_IFIFO;
    case TargetKind::kFolder:
      return TypeOf(path, false) == S_IFDIR;
    case TargetKind::kSocket:
      return TypeOf(path, false) == S_IFSOCK;
    case TargetKind::kRegularFile:
      return TypeOf(path, false) == S_IFREG && HoldsContent(path, content);
    case TargetKind::kLinkToFifo:
      return TypeOf(path, false) == S_IFLNK &&
             TypeOf(LinkTarget(path), false) == S_IFIFO;
    case TargetKind::kLinkToRegularFile:
      // The link itself must survive: a save that replaced it with a regular file fails here even
      // if the old target is intact.
      return TypeOf(path, false) == S_IFLNK &&
             TypeOf(LinkTarget(path), false) == S_IFREG &&
             HoldsContent(LinkTarget(path), content);
  }
  // Reached only by a value outside the enumerators. Having no default lets the compiler warn
  // about a kind that was not handled.
  return false;
}

}  // namespace albumhound::testing

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/file_system_calls.h"
#include "platform/save_target.h"

namespace albumhound {
namespace {

// As the kernel: more links than this in a row are a loop.
constexpr int kMaxLinks = 40;
constexpr int kNameTries = 100;
// Room for ".", the random part and "~" within NAME_MAX.
constexpr qsizetype kMaxTempBase = 200;

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.first(slash);
}

// The file behind `path` once links on the way are followed (the name it
// would have even when the last link leads nowhere yet), so that the link
// itself stays a link. 0, or the errno of the failure.
int FollowLinks(QByteArray path, QByteArray* resolved) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *resolved = path;
      return 0;
    }
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink(path.constData(), buffer, sizeof buffer);
    if (size < 0) return errno;
    if (size == sizeof buffer) return ENAMETOOLONG;
    QByteArray next(buffer, size);
    if (!next.startsWith('/')) next = FolderOf(path) + '/' + next;
    path = next;
  }
  return ELOOP;
}

// A new file beside `target`, created exclusively; -1 with errno when no
// free name is found or the folder cannot be written.
int CreateTemporary(FileSystemCalls& calls, const QByteArray& target,
                    mode_t mode, QByteArray* name) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = target.first(slash + 1);
  const QByteArray base = target.sliced(slash + 1).first(
      std::min(target.size() - slash - 1, kMaxTempBase));
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    *name = folder + '.' + base + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 36) +
            '~';
    const int fd =
        calls.Open(name->constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Every byte or the errno of the failure; short writes go on where they
// stopped.
int WriteAll(FileSystemCalls& calls, int fd, QByteArrayView content) {
  const char* data = content.data();
  qsizetype left = content.size();
  while (left > 0) {
    const ssize_t written = calls.Write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A file system that takes nothing more is full.
    if (written == 0) return ENOSPC;
    data += written;
    left -= written;
  }
  return 0;
}

// Puts the finished temporary file in place. *temp_gone tells whether its
// name went with it.
int Install(FileSystemCalls& calls, const QByteArray& temp,
            const QByteArray& target, bool replace, bool* temp_gone) {
  *temp_gone = false;
  if (replace) {
    if (calls.Rename(temp.constData(), target.constData()) != 0) return errno;
    *temp_gone = true;
    return 0;
  }
  if (calls.Link(temp.constData(), target.constData()) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // A file system without hard links.
  if (calls.RenameNoReplace(temp.constData(), target.constData()) != 0) {
    return errno;
  }
  *temp_gone = true;
  return 0;
}

// So that the rename survives a crash. The new file is in place already:
// a folder that cannot be synced (some file systems refuse) changes nothing
// of that.
void SyncFolder(FileSystemCalls& calls, const QByteArray& target) {
  const int fd = calls.Open(FolderOf(target).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  calls.Fsync(fd);
  calls.Close(fd);
}

}  // namespace

bool WriteFileAtomically(const QString& path, QByteArrayView content,
                         QString* error, const AtomicWriteOptions& options) {
  auto fail = [&](const QString& reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  QString refusal;
  if (!CheckSaveTarget(path, &refusal)) return fail(refusal);
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return fail(Reason(ENOENT));

  QByteArray target = name;
  struct stat old {};
  bool replacing = false;
  if (options.replace) {
    if (const int e = FollowLinks(name, &target)) return fail(Reason(e));
    replacing = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
  } else if (::lstat(name.constData(), &old) == 0) {
    return fail(Reason(EEXIST));
  }

  FileSystemCalls& calls = CurrentFileSystemCalls();
  QByteArray temp;
  // A file that is replaced gets its own mode below; until then nobody else
  // may read the new one.
  const int fd = CreateTemporary(
      calls, target, replacing ? 0600 : options.new_file_mode, &temp);
  if (fd < 0) return fail(Reason(errno));
  int failure = 0;
  if (replacing && calls.Fchmod(fd, old.st_mode & 07777) != 0) {
    failure = errno;
  }
  if (failure == 0) failure = WriteAll(calls, fd, content);
  if (failure == 0 && calls.Fsync(fd) != 0) failure = errno;
  if (calls.Close(fd) != 0 && failure == 0) failure = errno;
  bool temp_gone = false;
  if (failure == 0) {
    failure = Install(calls, temp, target, options.replace, &temp_gone);
  }
  if (!temp_gone) calls.Unlink(temp.constData());
  if (failure != 0) return fail(Reason(failure));
  SyncFolder(calls, target);
  return true;
}

}  // namespace albumhound

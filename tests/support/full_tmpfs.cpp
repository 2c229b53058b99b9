/*
 * Mounts a 1 MiB tmpfs on the temporary folder and uses up its space with one file, so that writes
 * really fail with ENOSPC. Mount() must have succeeded before Fill(), or the filler would land on
 * the disk beneath the folder.
 */
#include "support/full_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace albumhound::testing {
namespace {

constexpr int kSizeKiB = 1024;
constexpr int kChunk = 4096;

}  // namespace

SmallTmpfs::SmallTmpfs() = default;

SmallTmpfs::~SmallTmpfs() {
  // MNT_DETACH unmounts even while files there are open. It has to precede the removal of the
  // folder by folder_'s own destructor.
  if (mounted_) {
    ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
  }
}

bool SmallTmpfs::Mount(QString* why) {
  if (::geteuid() != 0) {
    *why = QStringLiteral("mounting a tmpfs needs root");
    return false;
  }
  if (!folder_.isValid()) {
    *why = folder_.errorString();
    return false;
  }
  const QByteArray options = "size=" + QByteArray::number(kSizeKiB) + "k";
  if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs",
              MS_NOSUID | MS_NODEV, options.constData()) != 0) {
    *why = QStringLiteral("cannot mount a tmpfs: ") +
           QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  mounted_ = true;
  return true;
}

bool SmallTmpfs::Fill() {
  const int fd =
      ::open(QFile::encodeName(FilePath(QStringLiteral("filler"))).constData(),
             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // O_EXCL makes a second Fill() without Free() end here.
  if (fd < 0) return false;
  const QByteArray chunk(kChunk, 'f');
  int error = 0;
  // Bounded by the size, with some to spare.
  for (int i = 0; i < 2 * kSizeKiB * 1024 / kChunk && error == 0; ++i) {
    // A short write is no error; the next one then reports the full disk.
    if (::write(fd, chunk.constData(), chunk.size()) < 0) error = errno;
  }
  ::close(fd);
  // False after any other error, or if all 512 chunks (2 MiB) were accepted.
  return error == ENOSPC;
}

bool SmallTmpfs::Free() {
  return QFile::remove(FilePath(QStringLiteral("filler")));
}

}  // namespace albumhound::testing

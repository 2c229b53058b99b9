/*
 * Creates a named temporary file, fills it and removes it again. Create tries the given folder
 * first and then a fresh private one, both through CreateIn. path_, fd_ and private_dir_ together
 * describe the current file, and Remove resets all three. The descriptor stays open after writing
 * so that StillOurs can compare it with whatever the name refers to now.
 */
#include "platform/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace albumhound {
namespace {

QString ErrnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

int CreateExclusive(const QByteArray& path) {
  int fd;
  do {
    // O_EXCL makes an existing name fail with EEXIST, even if it is a link, and CreateIn relies on
    // that error.
    fd = ::open(path.constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, const QByteArray& content) {
  const char* data = content.constData();
  qsizetype left = content.size();
  while (left > 0) {
    // write may take less than asked: if 4096 of 10000 bytes go out, the next round starts at byte
    // 4096 with 5904 left.
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

TemporaryFile::TemporaryFile() = default;

TemporaryFile::~TemporaryFile() { Remove(); }

bool TemporaryFile::Create(const QString& directory, const QString& name,
                           const QByteArray& content, QString* error) {
  // One object holds at most one file, so an earlier one goes first.
  Remove();
  QString first_error;
  if (CreateIn(directory, name, content, &first_error)) return true;

  private_dir_ = std::make_unique<QTemporaryDir>(
      QDir::tempPath() + QStringLiteral("/albumhound-XXXXXX"));
  QString second_error;
  if (private_dir_->isValid() &&
      CreateIn(private_dir_->path(), name, content, &second_error)) {
    return true;
  }
  // CreateIn sets a text whenever it fails, so an empty one means that the private folder itself
  // was not made.
  if (second_error.isEmpty()) {
    second_error = QStringLiteral("Cannot create a private folder in %1: %2")
                       .arg(QDir::tempPath(), private_dir_->errorString());
  }
  private_dir_.reset();
  if (error != nullptr)
    *error = first_error + QStringLiteral("; ") + second_error;
  return false;
}

bool TemporaryFile::CreateIn(const QString& directory, const QString& name,
                             const QByteArray& content, QString* error) {
  const QString path = QDir(directory).filePath(name);
  const QByteArray native = QFile::encodeName(path);
  int fd = CreateExclusive(native);
  if (fd < 0 && errno == EEXIST) {
    // A leftover from an earlier run, or a planted link: unlink the name
    // itself (never what it points to) and create it again, exclusively.
    if (::unlink(native.constData()) == 0 || errno == ENOENT) {
      // Tried just once more: if the name is taken again in between, the call fails with that
      // error.
      fd = CreateExclusive(native);
    }
  }
  if (fd < 0) {
    *error = QStringLiteral("Cannot create the temporary file %1: %2")
                 .arg(path, ErrnoText(errno));
    return false;
  }
  if (!WriteAll(fd, content)) {
    *error = QStringLiteral("Cannot write the temporary file %1: %2")
                 .arg(path, ErrnoText(errno));  // before unlink changes errno
    ::unlink(native.constData());
    ::close(fd);
    return false;
  }
  // Set after the whole content is written, so a failed attempt leaves the object without a file.
  path_ = path;
  fd_ = fd;
  return true;
}

bool TemporaryFile::StillOurs() const {
  if (fd_ < 0) return false;
  struct stat ours;
  struct stat named;
  // lstat does not follow links, so a link to our file under this name does not count. The open
  // descriptor keeps the inode number from being reused, which makes the comparison reliable.
  return ::fstat(fd_, &ours) == 0 &&
         ::lstat(QFile::encodeName(path_).constData(), &named) == 0 &&
         ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
}

void TemporaryFile::Remove() {
  if (fd_ >= 0) {
    // Has to run before the close, because StillOurs needs the open descriptor.
    if (StillOurs()) ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
  }
  path_.clear();
  private_dir_.reset();  // removes the folder and anything in it
}

}  // namespace albumhound

/*
 * Stands in for the file system calls during a test, to make a chosen step fail or to split writes
 * into small pieces. Each object installs itself when constructed and puts the earlier calls back
 * when destroyed, so nested objects must go in reverse order. Calls not chosen to fail pass
 * through to the FileSystemCalls base.
 */
#include "support/failing_file_calls.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace albumhound::testing {

FailingFileCalls::FailingFileCalls(FailPoint point, int error)
    : point_(point),
      error_(error),
      before_(SetFileSystemCallsForTesting(this)) {}

FailingFileCalls::~FailingFileCalls() { SetFileSystemCallsForTesting(before_); }

// Sets errno only on a match, so callers can return -1 at once, as a failed system call would.
bool FailingFileCalls::FailsAt(FailPoint point) {
  if (point_ != point) return false;
  errno = error_;
  return true;
}

int FailingFileCalls::Open(const char* path, int flags, mode_t mode) {
  // Only the new file; opening the folder to sync it is not the save's
  // fault point.
  if ((flags & O_CREAT) != 0 && FailsAt(FailPoint::kOpen)) return -1;
  return FileSystemCalls::Open(path, flags, mode);
}

ssize_t FailingFileCalls::Write(int fd, const void* data, size_t size) {
  // Counts over the object's whole life, not per save: with kFirstWrite, a later write or a second
  // save goes through.
  ++writes_;
  if (writes_ == 1 && FailsAt(FailPoint::kFirstWrite)) return -1;
  if (point_ == FailPoint::kShortWrite) {
    if (writes_ > 1) {
      errno = error_;
      return -1;
    }
    // A first write of 10 bytes passes on 5; the caller's attempt to write the rest then fails
    // above.
    size = size / 2;
  }
  const ssize_t written = FileSystemCalls::Write(fd, data, size);
  // A failed write returns -1, which must not lower the total.
  if (written > 0) bytes_written_ += written;
  return written;
}

int FailingFileCalls::Fchmod(int fd, mode_t mode) {
  if (FailsAt(FailPoint::kFchmod)) return -1;
  return FileSystemCalls::Fchmod(fd, mode);
}

int FailingFileCalls::Fsync(int fd) {
  if (FailsAt(FailPoint::kFsync)) return -1;
  return FileSystemCalls::Fsync(fd);
}

int FailingFileCalls::Close(int fd) {
  // The descriptor goes all the same, as with a real failing close.
  const int result = FileSystemCalls::Close(fd);
  // Comes after the real close so that the chosen errno is the one the caller sees.
  if (FailsAt(FailPoint::kClose)) return -1;
  return result;
}

int FailingFileCalls::Rename(const char* from, const char* to) {
  if (FailsAt(FailPoint::kRename)) return -1;
  return FileSystemCalls::Rename(from, to);
}

ShortWriteCalls::ShortWriteCalls(size_t piece)
    : piece_(piece), before_(SetFileSystemCallsForTesting(this)) {}

ShortWriteCalls::~ShortWriteCalls() { SetFileSystemCallsForTesting(before_); }

ssize_t ShortWriteCalls::Write(int fd, const void* data, size_t size) {
  ++writes_;
  // With a piece of 4, a caller that writes 10 bytes and retries the rest needs at least three
  // calls: 4, 4 and 2.
  return FileSystemCalls::Write(fd, data, std::min(size, piece_));
}

}  // namespace albumhound::testing

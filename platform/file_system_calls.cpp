/*
 * Passes a save's system calls to the kernel through virtual methods, so that a subclass can
 * answer in their place. Callers fetch the object from CurrentFileSystemCalls, which reads one
 * pointer that SetFileSystemCallsForTesting swaps.
 */
#include "platform/file_system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace albumhound {
namespace {

FileSystemCalls* current_calls = nullptr;

}  // namespace

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

ssize_t FileSystemCalls::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}

int FileSystemCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int FileSystemCalls::Fsync(int fd) { return ::fsync(fd); }

int FileSystemCalls::Close(int fd) { return ::close(fd); }

int FileSystemCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}

int FileSystemCalls::RenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int FileSystemCalls::Link(const char* from, const char* to) {
  return ::link(from, to);
}

int FileSystemCalls::Unlink(const char* path) { return ::unlink(path); }

FileSystemCalls& CurrentFileSystemCalls() {
  // Built on the first call and kept until the program ends, so the reference stays valid.
  static FileSystemCalls real;
  return current_calls != nullptr ? *current_calls : real;
}

FileSystemCalls* SetFileSystemCallsForTesting(FileSystemCalls* calls) {
  // Handing back the earlier pointer lets substitutions nest. Nothing is owned or deleted here, so
  // `calls` must outlive its use.
  FileSystemCalls* const before = current_calls;
  current_calls = calls;
  return before;
}

}  // namespace albumhound

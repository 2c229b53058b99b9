#ifndef ALBUMHOUND_PLATFORM_FILE_SYSTEM_CALLS_H_
#define ALBUMHOUND_PLATFORM_FILE_SYSTEM_CALLS_H_

#include <sys/types.h>

namespace albumhound {

// The system calls a save makes, one virtual each, so that a test can make
// one of them fail (or write less) at a chosen point. Each behaves as the
// call of the same name: -1 with errno set on failure.
class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // rename that fails with EEXIST instead of replacing (renameat2
  // RENAME_NOREPLACE).
  virtual int RenameNoReplace(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
};

// The calls every save goes through: the real ones unless a test has set
// others.
FileSystemCalls& CurrentFileSystemCalls();

// Makes saves use `calls` (nullptr: the real ones again) and returns what
// was used before. Tests only; not thread-safe.
FileSystemCalls* SetFileSystemCallsForTesting(FileSystemCalls* calls);

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_FILE_SYSTEM_CALLS_H_

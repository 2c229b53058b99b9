#ifndef ALBUMHOUND_TESTS_SUPPORT_FAILING_FILE_CALLS_H_
#define ALBUMHOUND_TESTS_SUPPORT_FAILING_FILE_CALLS_H_

#include <QByteArray>

#include "platform/file_system_calls.h"

namespace albumhound::testing {

// The step of a save that fails.
enum class FailPoint {
  kNone,
  kOpen,        // creating the new file
  kFirstWrite,  // the first write
  kShortWrite,  // the first write takes half, the next one fails
  kFchmod,      // giving the new file the old one's mode
  kFsync,       // syncing the new file
  kClose,       // closing it
  kRename,      // renaming it over the target
};

// Real calls, but the one at `point` fails with `error`; every save made
// while it lives goes through it.
class FailingFileCalls : public FileSystemCalls {
 public:
  FailingFileCalls(FailPoint point, int error);
  ~FailingFileCalls() override;
  FailingFileCalls(const FailingFileCalls&) = delete;
  FailingFileCalls& operator=(const FailingFileCalls&) = delete;

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;

  // Bytes the writes handed to the system.
  qint64 BytesWritten() const { return bytes_written_; }

 private:
  bool FailsAt(FailPoint point);

  FailPoint point_;
  int error_;
  int writes_ = 0;
  qint64 bytes_written_ = 0;
  FileSystemCalls* before_;
};

// Real calls that write at most `piece` bytes at a time, as a system may.
class ShortWriteCalls : public FileSystemCalls {
 public:
  explicit ShortWriteCalls(size_t piece);
  ~ShortWriteCalls() override;
  ShortWriteCalls(const ShortWriteCalls&) = delete;
  ShortWriteCalls& operator=(const ShortWriteCalls&) = delete;

  ssize_t Write(int fd, const void* data, size_t size) override;
  int Writes() const { return writes_; }

 private:
  size_t piece_;
  int writes_ = 0;
  FileSystemCalls* before_;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_FAILING_FILE_CALLS_H_

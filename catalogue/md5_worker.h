#ifndef ALBUMHOUND_CATALOGUE_MD5_WORKER_H_
#define ALBUMHOUND_CATALOGUE_MD5_WORKER_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace albumhound {

// The MD5 digest of bytes handed over piece by piece, hashed on a second
// thread while the caller produces the next piece. The thread starts with the
// first Add, so data that comes whole to Finish never starts one; when no
// thread can be started, Add hashes at once.
class Md5Worker {
 public:
  Md5Worker() = default;
  // Waits for the thread, without hashing what is still queued.
  ~Md5Worker();
  Md5Worker(const Md5Worker&) = delete;
  Md5Worker& operator=(const Md5Worker&) = delete;

  // Queues `bytes`, which must stay valid and unchanged until Finish or the
  // destructor returns.
  void Add(QByteArrayView bytes);
  // The digest of everything added, then of `last`; 16 bytes. Call once.
  QByteArray Finish(QByteArrayView last = {});

 private:
  void Run();
  void Stop(bool drain);

  QCryptographicHash hash_{QCryptographicHash::Md5};
  std::mutex mutex_;
  std::condition_variable queued_;
  std::vector<QByteArrayView> queue_;  // guarded by mutex_
  size_t next_ = 0;                    // guarded by mutex_
  bool finishing_ = false;             // guarded by mutex_
  bool abandon_ = false;               // guarded by mutex_
  bool inline_ = false;                // no thread could be started
  std::thread thread_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_MD5_WORKER_H_

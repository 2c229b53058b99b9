/*
 * Add passes pieces through a locked queue to one thread that hashes them in order; Finish touches
 * hash_ only after Stop has joined that thread, so hash_ needs no lock.
 */
#include "catalogue/md5_worker.h"

#include <system_error>

namespace albumhound {

Md5Worker::~Md5Worker() { Stop(/*drain=*/false); }

void Md5Worker::Add(QByteArrayView bytes) {
  if (inline_) {
    hash_.addData(bytes);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(bytes);
  }
  if (thread_.joinable()) {
    queued_.notify_one();
    return;
  }
  try {
    thread_ = std::thread(&Md5Worker::Run, this);
  } catch (const std::system_error&) {
    // Nothing was hashed yet: do the queue here from now on.
    inline_ = true;
    for (QByteArrayView queued : queue_) hash_.addData(queued);
    queue_.clear();
  }
}

QByteArray Md5Worker::Finish(QByteArrayView last) {
  Stop(/*drain=*/true);
  hash_.addData(last);
  return hash_.result();
}

void Md5Worker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] {
      return abandon_ || next_ < queue_.size() || finishing_;
    });
    // When draining, finishing_ ends the loop only after next_ reaches the queue's size, so no
    // piece is skipped.
    if (abandon_ || next_ == queue_.size()) return;
    // Copied under the lock, since Add may reallocate queue_ during hashing.
    const QByteArrayView bytes = queue_[next_];
    lock.unlock();
    hash_.addData(bytes);
    lock.lock();
    ++next_;
  }
}

void Md5Worker::Stop(bool drain) {
  // True if no thread ever started, or in the destructor after Finish.
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
    abandon_ = !drain;
  }
  queued_.notify_one();
  thread_.join();
}

}  // namespace albumhound

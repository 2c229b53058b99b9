#include "catalogue/zlib_stream.h"

#include <zlib.h>

#include <QCryptographicHash>
#include <QIODevice>
#include <algorithm>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace albumhound {
namespace {

// Appends zlib output straight into a QByteArray that grows geometrically;
// `used` is the number of valid bytes, the rest is room for the next call.
class OutputBuffer {
 public:
  // Room for at least `n` more bytes, returned as the place to write to.
  Bytef* Reserve(qsizetype n) {
    if (data_.size() - used_ < n) {
      data_.resize(std::max(used_ + n, data_.size() * 2));
    }
    return reinterpret_cast<Bytef*>(data_.data()) + used_;
  }
  void Commit(qsizetype n) { used_ += n; }
  qsizetype used() const { return used_; }
  QByteArray Take() {
    data_.resize(used_);
    used_ = 0;
    return std::move(data_);
  }

 private:
  QByteArray data_;
  qsizetype used_ = 0;
};

// Output in blocks of 64 KB or more, each added to the digest once full,
// while it is still in the cache; the blocks are joined only at the end.
class HashedOutput {
 public:
  Bytef* Reserve(qsizetype n) {
    if (blocks_.empty() || blocks_.back().size() - block_used_ < n) {
      if (!blocks_.empty()) Seal();
      blocks_.emplace_back(std::max(n, kBlockSize), Qt::Uninitialized);
      block_used_ = 0;
    }
    return reinterpret_cast<Bytef*>(blocks_.back().data()) + block_used_;
  }
  void Commit(qsizetype n) {
    block_used_ += n;
    used_ += n;
  }
  qsizetype used() const { return used_; }
  // The whole output, and its digest in *md5.
  QByteArray Take(QByteArray* md5) {
    QByteArrayView last;
    if (!blocks_.empty())
      last = QByteArrayView(blocks_.back()).first(block_used_);
    md5_.addData(last);
    *md5 = md5_.result();
    if (blocks_.size() == 1) {
      QByteArray whole = std::move(blocks_.back());
      whole.resize(used_);
      return whole;
    }
    QByteArray whole(used_, Qt::Uninitialized);
    char* out = whole.data();
    for (size_t i = 0; i + 1 < blocks_.size(); ++i) {
      out = std::copy_n(blocks_[i].constData(), blocks_[i].size(), out);
    }
    std::copy(last.begin(), last.end(), out);
    return whole;
  }

 private:
  static constexpr qsizetype kBlockSize = qsizetype{64} << 10;

  void Seal() {
    blocks_.back().resize(block_used_);
    md5_.addData(blocks_.back());
  }

  std::vector<QByteArray> blocks_;
  qsizetype block_used_ = 0;
  qsizetype used_ = 0;
  QCryptographicHash md5_{QCryptographicHash::Md5};
};

// Output into a fixed region, hashed and handed on in steps of 64 KB while
// the step is still in the cache. Steps end at multiples of 64 KB, whatever
// pieces inflate writes.
class RegionOutput {
 public:
  RegionOutput(char* out, const std::function<void(qsizetype)>& grown)
      : out_(out), grown_(grown) {}
  // The inflater keeps `n` within the region's room.
  Bytef* Reserve(qsizetype) { return reinterpret_cast<Bytef*>(out_) + used_; }
  void Commit(qsizetype n) {
    used_ += n;
    if (used_ - hashed_ >= kStepSize) Step(used_ - used_ % kStepSize);
  }
  qsizetype used() const { return used_; }
  void Finish(QByteArray* md5) {
    Step(used_);
    *md5 = md5_.result();
  }

 private:
  static constexpr qsizetype kStepSize = qsizetype{64} << 10;

  void Step(qsizetype final_size) {
    grown_(final_size);
    md5_.addData(QByteArrayView(out_ + hashed_, final_size - hashed_));
    hashed_ = final_size;
  }

  char* out_;
  const std::function<void(qsizetype)>& grown_;
  qsizetype used_ = 0;
  qsizetype hashed_ = 0;
  QCryptographicHash md5_{QCryptographicHash::Md5};
};

// One inflate stream fed chunk by chunk.
template <typename Output>
class Inflater {
 public:
  template <typename... OutputArgs>
  explicit Inflater(qsizetype max_output, OutputArgs&&... output_args)
      : output_(std::forward<OutputArgs>(output_args)...),
        max_output_(max_output) {
    if (inflateInit2(&stream_, MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Feeds one chunk; `last` when the input ends with it. False once
  // decompression has ended (stream end, damage or the output cap), after
  // which no more chunks are wanted.
  bool Feed(const char* data, int size, bool last) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int result;
    bool filled;
    do {
      const qsizetype room =
          std::min<qsizetype>(kZlibChunkSize, max_output_ - output_.used());
      if (room <= 0) return Probe(flush);
      stream_.next_out = output_.Reserve(room);
      stream_.avail_out = static_cast<uInt>(room);
      result = inflate(&stream_, flush);
      output_.Commit(room - stream_.avail_out);
      filled = stream_.avail_out == 0;
    } while (filled && result != Z_STREAM_END);
    return result == Z_OK || result == Z_BUF_ERROR;
  }

  Output& output() { return output_; }
  // Whether the stream holds more than `max_output` bytes.
  bool cut() const { return cut_; }

 private:
  // At the cap: one more byte tells a longer stream from one that ends
  // exactly there.
  bool Probe(int flush) {
    Bytef probe;
    stream_.next_out = &probe;
    stream_.avail_out = 1;
    const int result = inflate(&stream_, flush);
    if (stream_.avail_out == 0) {
      cut_ = true;
      return false;
    }
    return result == Z_OK || result == Z_BUF_ERROR;
  }

  z_stream stream_{};
  Output output_;
  qsizetype max_output_;
  bool cut_ = false;
};

// Feeds `size` bytes from the device's current position to the inflater.
template <typename Output>
void FeedFrom(QIODevice* device, qint64 size, Inflater<Output>& inflater) {
  char chunk[kZlibChunkSize];
  qint64 remaining = size;
  while (remaining > 0) {
    const qint64 wanted = std::min<qint64>(kZlibChunkSize, remaining);
    const qint64 got = device->read(chunk, wanted);
    if (got <= 0) {
      // The device ended early; inflate has already given all it could.
      break;
    }
    remaining -= got;
    const bool last = remaining == 0 || got < wanted;
    if (!inflater.Feed(chunk, static_cast<int>(got), last) || last) break;
  }
}

}  // namespace

QByteArray Deflate(QByteArrayView input) {
  if (input.isEmpty()) return {};
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  OutputBuffer output;
  const auto* data = reinterpret_cast<const Bytef*>(input.data());
  qsizetype position = 0;
  int result = Z_OK;
  while (position < input.size() && (result == Z_OK || result == Z_BUF_ERROR)) {
    const qsizetype chunk =
        std::min<qsizetype>(kZlibChunkSize, input.size() - position);
    stream.next_in = const_cast<Bytef*>(data + position);
    stream.avail_in = static_cast<uInt>(chunk);
    position += chunk;
    const int flush = position == input.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = output.Reserve(kZlibChunkSize);
      stream.avail_out = kZlibChunkSize;
      result = deflate(&stream, flush);
      output.Commit(kZlibChunkSize - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return output.Take();
}

QByteArray Inflate(QByteArrayView input, qsizetype max_output) {
  Inflater<OutputBuffer> inflater(max_output);
  qsizetype position = 0;
  while (position < input.size()) {
    const qsizetype chunk =
        std::min<qsizetype>(kZlibChunkSize, input.size() - position);
    const char* data = input.data() + position;
    position += chunk;
    if (!inflater.Feed(data, static_cast<int>(chunk),
                       position == input.size())) {
      break;
    }
  }
  return inflater.output().Take();
}

QByteArray Inflate(QIODevice* device, qint64 size, qsizetype max_output) {
  Inflater<OutputBuffer> inflater(max_output);
  FeedFrom(device, size, inflater);
  return inflater.output().Take();
}

QByteArray InflateWithMd5(QIODevice* device, qint64 size, QByteArray* md5,
                          qsizetype max_output, bool* cut) {
  Inflater<HashedOutput> inflater(max_output);
  FeedFrom(device, size, inflater);
  if (cut != nullptr) {
    *cut = inflater.cut();
    // Not worth a copy of all that.
    if (*cut) return {};
  }
  return inflater.output().Take(md5);
}

qsizetype InflateWithMd5Into(QIODevice* device, qint64 size, char* out,
                             qsizetype max_output, QByteArray* md5, bool* cut,
                             const std::function<void(qsizetype)>& grown) {
  Inflater<RegionOutput> inflater(max_output, out, grown);
  FeedFrom(device, size, inflater);
  *cut = inflater.cut();
  if (!*cut) inflater.output().Finish(md5);
  return inflater.output().used();
}

}  // namespace albumhound

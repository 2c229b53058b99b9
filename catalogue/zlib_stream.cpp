#include "catalogue/zlib_stream.h"

#include <zlib.h>

#include <QIODevice>
#include <algorithm>
#include <new>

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

// One inflate stream fed chunk by chunk.
class Inflater {
 public:
  explicit Inflater(qsizetype max_output) : max_output_(max_output) {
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
      if (room <= 0) return false;
      stream_.next_out = output_.Reserve(room);
      stream_.avail_out = static_cast<uInt>(room);
      result = inflate(&stream_, flush);
      output_.Commit(room - stream_.avail_out);
      filled = stream_.avail_out == 0;
    } while (filled && result != Z_STREAM_END);
    return result == Z_OK || result == Z_BUF_ERROR;
  }

  QByteArray Take() { return output_.Take(); }

 private:
  z_stream stream_{};
  OutputBuffer output_;
  qsizetype max_output_;
};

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
  Inflater inflater(max_output);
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
  return inflater.Take();
}

QByteArray Inflate(QIODevice* device, qint64 size, qsizetype max_output) {
  Inflater inflater(max_output);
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
  return inflater.Take();
}

}  // namespace albumhound

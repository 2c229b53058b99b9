#ifndef ALBUMHOUND_CATALOGUE_ZLIB_STREAM_H_
#define ALBUMHOUND_CATALOGUE_ZLIB_STREAM_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>

class QIODevice;

namespace albumhound {

// Input and output of zlib are handed over in pieces of this size.
inline constexpr int kZlibChunkSize = 1024;

// Largest output of one inflate. More is dropped, so a small damaged or
// hostile file cannot make the reader allocate without bound; a stream cut
// here fails the digest check that follows.
inline constexpr qsizetype kMaxInflatedSize = qsizetype{256} << 20;

// A zlib-format stream (RFC 1950) at the default level, window bits 15,
// memory level 8, default strategy. Empty input gives empty output, without
// even a zlib header. Throws std::bad_alloc when zlib has no memory.
QByteArray Deflate(QByteArrayView input);

// Decompresses a zlib-format stream. Never reports an error: damaged,
// truncated or trailing input ends decompression with the output produced so
// far, and output beyond `max_output` bytes is dropped.
QByteArray Inflate(QByteArrayView input,
                   qsizetype max_output = kMaxInflatedSize);

// The same for `size` bytes read from the device's current position; a device
// that ends early gives a shorter input.
QByteArray Inflate(QIODevice* device, qint64 size,
                   qsizetype max_output = kMaxInflatedSize);

// The same, also giving the MD5 digest of the output (16 bytes) in *md5,
// computed as the output grows rather than in a second pass over it. *cut
// (when given) tells whether the stream went on beyond `max_output` bytes;
// the result is then empty and *md5 is left alone.
QByteArray InflateWithMd5(QIODevice* device, qint64 size, QByteArray* md5,
                          qsizetype max_output = kMaxInflatedSize,
                          bool* cut = nullptr);

// The same into `out`, which has room for `max_output` bytes and does not
// move; returns the number of bytes written there. `grown(n)` is called each
// time the first n bytes are final: every 64 KiB or so, and once at the end
// with the whole size. When the stream went on beyond `max_output` bytes,
// *cut is set and *md5 left alone.
qsizetype InflateWithMd5Into(QIODevice* device, qint64 size, char* out,
                             qsizetype max_output, QByteArray* md5, bool* cut,
                             const std::function<void(qsizetype)>& grown);

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_ZLIB_STREAM_H_

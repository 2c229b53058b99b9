/*
 * Encrypts and decrypts small byte strings with libsodium under a key kept on disk. Both
 * directions load the key from its file on each call and hold it only in a local that wipes
 * itself, so the object stores nothing but the folder. Protect may create a missing key and then
 * reads it back from the file; Unprotect only reads. Failures come back as nullopt, without a
 * reason.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/atomic_file.h"

namespace albumhound {
namespace {

constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kMacSize = crypto_secretbox_MACBYTES;
constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;

// Key bytes that are wiped when they go out of scope.
struct Key {
  unsigned char bytes[kKeySize];
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

enum class KeyRead { kOk, kMissing, kUnusable };

// sodium_init gives 1 when it has already run, hence >= 0. The static keeps the first result, so a
// failure lasts for the whole process.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool ReadAll(int fd, unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // End of file before `size` bytes counts as failure, like an error.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads the key without following a link and without blocking on a pipe.
KeyRead ReadKey(const QByteArray& path, Key* key) {
  const int fd =
      ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // Only ENOENT may lead to a new key; a link, for instance, fails with ELOOP and stays unusable.
  if (fd < 0) return errno == ENOENT ? KeyRead::kMissing : KeyRead::kUnusable;
  struct stat st;
  // Checked on the open descriptor, so the file tested is the file read. Mode 0600 & 077 is 0 and
  // passes; 0640 & 077 is 040 and does not.
  const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      st.st_size == kKeySize && (st.st_mode & 077) == 0 &&
                      ReadAll(fd, key->bytes, kKeySize);
  ::close(fd);
  return usable ? KeyRead::kOk : KeyRead::kUnusable;
}

bool EnsureFolder(const QString& folder) {
  const QByteArray name = QFile::encodeName(folder);
  struct stat st;
  if (::stat(name.constData(), &st) != 0) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // EEXIST means the folder appeared since the first stat; the second stat then decides.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (::stat(name.constData(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode);
}

// Creates a new random key file unless one is there already (made meanwhile
// by another copy of the program): written in full beside it and linked into
// place, so no reader ever sees half a key and an existing file always wins.
void CreateKey(const QString& folder, const QByteArray& path) {
  if (!EnsureFolder(folder)) return;
  Key key;
  randombytes_buf(key.bytes, sizeof key.bytes);
  AtomicWriteOptions options;
  options.new_file_mode = 0600;
  options.replace = false;
  // The result is dropped because Protect reads the key again, which settles it.
  WriteFileAtomically(QFile::decodeName(path),
                      QByteArrayView(key.bytes, sizeof key.bytes), nullptr,
                      options);
}

const unsigned char* Bytes(QByteArrayView data) {
  static const unsigned char kNothing = 0;
  return data.isEmpty() ? &kNothing
                        : reinterpret_cast<const unsigned char*>(data.data());
}

}  // namespace

// cleanPath drops a trailing slash, with which EnsureFolder would take the folder for its own
// parent and let mkpath create it without mode 0700.
SodiumDataProtection::SodiumDataProtection(QString key_folder)
    : key_folder_(QDir::cleanPath(std::move(key_folder))) {}

QString SodiumDataProtection::KeyFilePath() const {
  return key_folder_ + QStringLiteral("/password.key");
}

std::optional<QByteArray> SodiumDataProtection::Protect(QByteArrayView plain) {
  if (!SodiumReady()) return std::nullopt;
  const QByteArray path = QFile::encodeName(KeyFilePath());
  Key key;
  KeyRead read = ReadKey(path, &key);
  if (read == KeyRead::kMissing) {
    // Whoever made it, the key now there (if any) is the one to use.
    CreateKey(key_folder_, path);
    read = ReadKey(path, &key);
  }
  if (read != KeyRead::kOk) return std::nullopt;

  // With a 24-byte nonce and a 16-byte MAC, 5 plain bytes give 45.
  QByteArray out(kNonceSize + kMacSize + plain.size(), Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  // A nonce must not repeat under one key, so each call draws a new one.
  randombytes_buf(nonce, kNonceSize);
  crypto_secretbox_easy(nonce + kNonceSize, Bytes(plain),
                        static_cast<unsigned long long>(plain.size()), nonce,
                        key.bytes);
  return out;
}

std::optional<QByteArray> SodiumDataProtection::Unprotect(QByteArrayView data) {
  // Also keeps the sizes below from going negative; exactly nonce plus MAC is an empty text.
  if (!SodiumReady() || data.size() < kNonceSize + kMacSize) {
    return std::nullopt;
  }
  Key key;
  if (ReadKey(QFile::encodeName(KeyFilePath()), &key) != KeyRead::kOk) {
    return std::nullopt;
  }
  const unsigned char* nonce = Bytes(data);
  QByteArray plain(data.size() - kNonceSize - kMacSize, Qt::Uninitialized);
  unsigned char buffer_for_empty = 0;
  unsigned char* out = plain.isEmpty()
                           ? &buffer_for_empty
                           : reinterpret_cast<unsigned char*>(plain.data());
  // The MAC is checked first; on a mismatch the unfilled `plain` is discarded.
  if (crypto_secretbox_open_easy(
          out, nonce + kNonceSize,
          static_cast<unsigned long long>(data.size() - kNonceSize), nonce,
          key.bytes) != 0) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace albumhound

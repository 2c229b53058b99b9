#ifndef ALBUMHOUND_PLATFORM_DATA_PROTECTION_H_
#define ALBUMHOUND_PLATFORM_DATA_PROTECTION_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace albumhound {

// Per-user protection of small secrets (the proxy password): what one user
// protects only that user can read back.
class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // The protected form of `plain`, or nullopt when no key can be had.
  virtual std::optional<QByteArray> Protect(QByteArrayView plain) = 0;
  // The plain bytes again, or nullopt when `data` was not made by Protect with
  // this user's key, was changed or cut, or the key cannot be read.
  virtual std::optional<QByteArray> Unprotect(QByteArrayView data) = 0;
};

// libsodium crypto_secretbox with a random key kept in a file of its own.
// Protected bytes are the nonce followed by the ciphertext.
//
// The key file is created by the first Protect, exclusively and with mode
// 0600 (its folder with mode 0700). A key file that is not a regular file (a
// link, a directory, a pipe), is not exactly one key long, or grants any
// access to group or others is unusable: it is left alone and both operations
// fail. Unprotect never creates a key.
class SodiumDataProtection final : public DataProtection {
 public:
  explicit SodiumDataProtection(QString key_folder);

  std::optional<QByteArray> Protect(QByteArrayView plain) override;
  std::optional<QByteArray> Unprotect(QByteArrayView data) override;

  QString KeyFilePath() const;

 private:
  QString key_folder_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_DATA_PROTECTION_H_

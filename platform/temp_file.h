#ifndef ALBUMHOUND_PLATFORM_TEMP_FILE_H_
#define ALBUMHOUND_PLATFORM_TEMP_FILE_H_

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace albumhound {

// A file that lives for one operation and is removed when the object goes.
//
// Created exclusively, so a link planted under its name is never followed:
// a leftover file or link of that name is unlinked (not its target) and the
// name created afresh. When the folder cannot be written, the file is made
// in a private folder (mode 0700) of the system's temporary location instead,
// under the same name.
class TemporaryFile {
 public:
  TemporaryFile();
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates `name` in `directory` (mode 0600) holding `content`. False, with
  // *error set and nothing left behind, when neither place can be written.
  bool Create(const QString& directory, const QString& name,
              const QByteArray& content, QString* error);

  // Full name of the file; empty before Create succeeds.
  QString FilePath() const { return path_; }
  bool InPrivateFolder() const { return private_dir_ != nullptr; }
  // True while the name still refers to the file this object made, so that
  // a reader by name reads what was written.
  bool StillOurs() const;

  // Removes the file (only if the name still refers to it) and the private
  // folder. Called by the destructor.
  void Remove();

 private:
  bool CreateIn(const QString& directory, const QString& name,
                const QByteArray& content, QString* error);

  QString path_;
  int fd_ = -1;
  std::unique_ptr<QTemporaryDir> private_dir_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_TEMP_FILE_H_

#ifndef ALBUMHOUND_TESTS_SUPPORT_FULL_TMPFS_H_
#define ALBUMHOUND_TESTS_SUPPORT_FULL_TMPFS_H_

#include <QString>
#include <QTemporaryDir>

namespace albumhound::testing {

// A small tmpfs mounted on a fresh folder under the temporary location for
// the life of the object, so that a save can meet a really full disk. Needs
// root; unmounted again by the destructor.
class SmallTmpfs {
 public:
  SmallTmpfs();
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  // Mounts it; false with *why when that is not possible here.
  bool Mount(QString* why);
  QString Path() const { return folder_.path(); }
  QString FilePath(const QString& name) const { return folder_.filePath(name); }

  // Takes every free block with the file "filler"; false when the disk did
  // not end up full.
  bool Fill();
  // Removes "filler" again.
  bool Free();

 private:
  QTemporaryDir folder_;
  bool mounted_ = false;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_FULL_TMPFS_H_

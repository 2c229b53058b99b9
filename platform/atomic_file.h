#ifndef ALBUMHOUND_PLATFORM_ATOMIC_FILE_H_
#define ALBUMHOUND_PLATFORM_ATOMIC_FILE_H_

#include <sys/types.h>

#include <QByteArrayView>
#include <QString>

namespace albumhound {

struct AtomicWriteOptions {
  // Mode of a file that is not there yet (the umask applies). A file that is
  // replaced keeps the mode it had.
  mode_t new_file_mode = 0666;
  // Off: a file already at the target wins; the write then fails with
  // "File exists" and leaves it alone.
  bool replace = true;
};

// Writes `content` as the file `path`, all or nothing: into a new temporary
// file beside the target (created exclusively, so no planted link is
// followed), every byte checked, synced to disk and only then renamed over
// the target. A link at `path` is followed and the file it leads to is
// replaced, the link kept. A target that is there and is not a regular file
// is refused (CheckSaveTarget).
//
// On any failure the target is exactly as it was, the temporary file is gone
// and *error holds the reason in the system's words ("No space left on
// device") or the refusal ("not a regular file (a named pipe)").
bool WriteFileAtomically(const QString& path, QByteArrayView content,
                         QString* error,
                         const AtomicWriteOptions& options = {});

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_ATOMIC_FILE_H_

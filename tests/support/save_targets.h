#ifndef ALBUMHOUND_TESTS_SUPPORT_SAVE_TARGETS_H_
#define ALBUMHOUND_TESTS_SUPPORT_SAVE_TARGETS_H_

#include <QByteArray>
#include <QString>

namespace albumhound::testing {

// What a save may find at its target. Links lead to a "-target" entry beside
// the link.
enum class TargetKind {
  kFifo,
  kFolder,
  kSocket,
  kLinkToFifo,
  kRegularFile,
  kLinkToRegularFile,
};

// Whether a save must leave a target of this kind alone.
bool IsRefusedKind(TargetKind kind);

// Puts a thing of `kind` at `path` (nothing must be there). A regular file,
// or the file a link leads to, holds `content`. Nothing is ever opened for
// writing except a regular file, so a FIFO cannot block the caller.
bool MakeTarget(const QString& path, TargetKind kind,
                const QByteArray& content = "old content");

// Whether `path` is still what MakeTarget(path, kind) put there, regular
// files (also behind a link) holding `content`. Reads no FIFO.
bool IsStillTarget(const QString& path, TargetKind kind,
                   const QByteArray& content = "old content");

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_SAVE_TARGETS_H_

#ifndef ALBUMHOUND_PLATFORM_HAND_OVER_MESSAGE_H_
#define ALBUMHOUND_PLATFORM_HAND_OVER_MESSAGE_H_

// What a second start sends the running copy over the single-instance
// socket: the catalogues named on its command line. Any process of the user
// can connect there, so the reader takes nothing on trust.
//
//   "AHND"            magic
//   1                 version (one byte)
//   count             32-bit, big-endian, at most kMaxHandOverPaths
//   count times:      32-bit big-endian length (1..kMaxHandOverPathBytes),
//                     then that many bytes of UTF-8: an absolute path
//
// A count of 0 only asks the running copy to come to the front.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace albumhound {

inline constexpr int kMaxHandOverPaths = 256;
inline constexpr int kMaxHandOverPathBytes = 4096;
// No valid message is longer.
inline constexpr qsizetype kMaxHandOverBytes =
    9 + qsizetype{kMaxHandOverPaths} * (4 + kMaxHandOverPathBytes);

// The message for `paths`, each of which HandOverPathProblem accepts.
QByteArray EncodeHandOver(const QStringList& paths);

enum class HandOverRead {
  kIncomplete,  // a valid beginning; more bytes may follow
  kComplete,    // exactly one valid message; *paths holds its paths
  kInvalid,     // no message, however it goes on
};
// Reads `bytes` as received so far. A path that is not absolute, not UTF-8,
// or holds a control character (NUL included) makes the message invalid, as
// do bytes after its end.
HandOverRead DecodeHandOver(const QByteArray& bytes, QStringList* paths);

// Why `path` cannot be handed over, in the user's words; empty when it can:
// an absolute name, without control characters and within the length limit,
// of an existing regular file (or a link to one).
QString HandOverPathProblem(const QString& path);

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_HAND_OVER_MESSAGE_H_

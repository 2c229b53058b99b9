// The single-instance hand-over message on arbitrary bytes: what any local
// process may send the running copy.
//
// The input is read as it would arrive: byte 0 picks how many bytes each
// read adds (1 to 256), the rest is the stream.
//
// Checked: once a read says invalid or whole, every longer read is invalid;
// a whole message holds at most kMaxHandOverPaths absolute paths without
// control characters, each within the length limit, and EncodeHandOver
// writes it again byte for byte; a message that is not whole gives no paths.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "platform/hand_over_message.h"
#include "tests/fuzz/fuzz_support.h"

namespace albumhound::fuzz {
namespace {

void CheckPaths(const QStringList& paths) {
  Check(paths.size() <= kMaxHandOverPaths, "more paths than the cap");
  for (const QString& path : paths) {
    Check(path.startsWith(u'/'), "a relative path");
    Check(path.toUtf8().size() <= kMaxHandOverPathBytes, "a path too long");
    for (const QChar c : path) {
      Check(c.category() != QChar::Other_Control, "a control character");
    }
  }
}

}  // namespace
}  // namespace albumhound::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace albumhound;
  using namespace albumhound::fuzz;
  if (size == 0) return 0;
  const QByteArray stream(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
  // At most some hundred reads, so that a long input stays quick.
  const qsizetype step = qMax(qsizetype{data[0]} + 1, stream.size() / 256 + 1);

  HandOverRead last = HandOverRead::kIncomplete;
  for (qsizetype end = 0;; end = qMin(end + step, stream.size())) {
    const QByteArray received = stream.left(end);
    QStringList paths{QStringLiteral("stale")};
    const HandOverRead now = DecodeHandOver(received, &paths);
    Check(last == HandOverRead::kIncomplete || now == HandOverRead::kInvalid,
          "more bytes after a verdict were not refused");
    if (now == HandOverRead::kComplete) {
      CheckPaths(paths);
      Check(EncodeHandOver(paths) == received,
            "the message does not come back as sent");
    } else {
      Check(paths.isEmpty(), "paths from a message that is not whole");
    }
    last = now;
    if (end == stream.size()) break;
  }
  return 0;
}

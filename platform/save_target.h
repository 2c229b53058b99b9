#ifndef ALBUMHOUND_PLATFORM_SAVE_TARGET_H_
#define ALBUMHOUND_PLATFORM_SAVE_TARGET_H_

#include <QString>

namespace albumhound {

// Whether a save may write `path`: true when nothing is there yet or it is a
// regular file or a link to one. A save that renamed its new file over a
// FIFO, a device, a socket or a folder would replace that with a plain file,
// so such a target is refused: false with *reason ("not a regular file (a
// named pipe)" and the like). Only looks (stat), never opens, so a FIFO
// cannot block it. When the path cannot be examined (no such folder, no
// access) the answer is true and the save's own open reports the fault.
bool CheckSaveTarget(const QString& path, QString* reason);

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_SAVE_TARGET_H_

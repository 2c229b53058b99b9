#ifndef ALBUMHOUND_PLATFORM_PROGRAM_DIR_H_
#define ALBUMHOUND_PLATFORM_PROGRAM_DIR_H_

#include <QString>

namespace albumhound {

// The folder of the running executable, without a trailing "/". The settings
// file and the catalogue's temporary file live there.
QString ProgramDirectory();

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_PROGRAM_DIR_H_

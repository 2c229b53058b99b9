#include "settings/settings.h"

// The build sets it from the CMake cache variable of the same name.
#ifndef ALBUMHOUND_CONTACT
#define ALBUMHOUND_CONTACT ""
#endif

namespace albumhound {

QByteArray BuiltInContact() { return QByteArrayLiteral(ALBUMHOUND_CONTACT); }

}  // namespace albumhound

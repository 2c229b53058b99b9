#ifndef ALBUMHOUND_COMMON_SHORT_TEXT_H_
#define ALBUMHOUND_COMMON_SHORT_TEXT_H_

#include <QByteArrayView>
#include <QString>

#include "common/code_page.h"

namespace albumhound {

// Texts up to this many bytes are kept by ShortWide.
inline constexpr qsizetype kShortTextBytes = 7;

// page.ToWide(bytes). Short texts (track numbers, times, years, genres)
// repeat across pages and catalogues, so their wide forms are made once per
// thread and shared; sharing is invisible to the holders, as QString copies
// on write.
QString ShortWide(const CodePage& page, QByteArrayView bytes);

}  // namespace albumhound

#endif  // ALBUMHOUND_COMMON_SHORT_TEXT_H_

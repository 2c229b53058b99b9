#ifndef ALBUMHOUND_APP_CAPTIONS_H_
#define ALBUMHOUND_APP_CAPTIONS_H_

#include <QString>
#include <array>

namespace albumhound {

// The Russian captions of the window, kept as code page 1251 text as the
// program always held them, and decoded from 1251 whatever the system's
// code page, so that they read right everywhere.
QString ArtistCaption();  // "Артист"
QString AlbumCaption();   // "Альбом"
// "Артист / Альбом / Трек", "№", "Время", "Жанр".
std::array<QString, 4> ColumnCaptions();

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_CAPTIONS_H_

#ifndef ALBUMHOUND_APP_CAPTIONS_H_
#define ALBUMHOUND_APP_CAPTIONS_H_

#include <QString>
#include <array>

namespace albumhound {

// The captions the create step gives the mode buttons and the columns, in
// the window's language: "Artist", "Album"; "Artist / Album / Track", "No.",
// "Time", "Genre" (in Russian "Артист", "Альбом"; "Артист / Альбом / Трек",
// "№", "Время", "Жанр").
QString ArtistCaption();
QString AlbumCaption();
std::array<QString, 4> ColumnCaptions();

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_CAPTIONS_H_

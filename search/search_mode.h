#ifndef ALBUMHOUND_SEARCH_SEARCH_MODE_H_
#define ALBUMHOUND_SEARCH_SEARCH_MODE_H_

namespace albumhound {

// Which field of the CD database the search words must match.
enum class SearchMode {
  kArtist,   // ArtistRadio checked
  kTitle,    // AlbumRadio checked
  kNeither,  // no radio button checked: no "fields[]" key at all
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_MODE_H_

#ifndef ALBUMHOUND_SEARCH_SEARCH_RUN_H_
#define ALBUMHOUND_SEARCH_SEARCH_RUN_H_

#include <QByteArray>
#include <QString>

#include "parse/album_entry.h"

namespace albumhound {

// The values of one search run; nothing of it outlives the run.
struct SearchRun {
  QString Words;
  QString FirstUrl;
  QByteArray Page;
  bool Retried = false;
  int ResultCount = 0;
  int PageCount = 0;
  int PageNumber = 0;
  int AlbumsOnPage = 0;
  // Set before the first album is read; only the word test clears it.
  bool KeepParsing = false;
  // The album being read, its storage kept from one album to the next.
  AlbumEntry Album;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SEARCH_SEARCH_RUN_H_

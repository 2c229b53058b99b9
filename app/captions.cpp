/*
 * Looks the mode button and column captions up at each call in the main window's translation
 * context, so they follow the language installed at that moment and fall back to English without
 * one.
 */
#include "app/captions.h"

#include <QCoreApplication>

namespace albumhound {

QString ArtistCaption() {
  return QCoreApplication::translate("albumhound::MainWindow", "Artist");
}

QString AlbumCaption() {
  return QCoreApplication::translate("albumhound::MainWindow", "Album");
}

std::array<QString, 4> ColumnCaptions() {
  return {QCoreApplication::translate("albumhound::MainWindow",
                                      "Artist / Album / Track"),
          QCoreApplication::translate("albumhound::MainWindow", "No."),
          QCoreApplication::translate("albumhound::MainWindow", "Time"),
          QCoreApplication::translate("albumhound::MainWindow", "Genre")};
}

}  // namespace albumhound

#ifndef ALBUMHOUND_APP_VIEW_TREE_IMAGES_H_
#define ALBUMHOUND_APP_VIEW_TREE_IMAGES_H_

#include <QImage>
#include <QPixmap>
#include <QString>

namespace albumhound {

// Registers the program's artwork (resources/albumhound.qrc) with Qt's
// resource system. The artwork lives in a static library, so its
// initializer runs only when called; calling it again does no harm.
void InitViewResources();

// The picture `name` of that artwork (a PNG file, e.g. ":/IDIOT.png"), or a
// null image. Read as PNG outright: a reader left to find the format asks
// every image plugin installed, and loads each of them to do so.
QImage ProgramPicture(const QString& name);

// Size of each image of the tree strip ":/FORM1_IMAGETREE.png".
inline constexpr int kTreeImageSize = 10;
// Added to an image index for the same picture on the grey ground of a
// selected row.
inline constexpr int kSelectedImageOffset = 3;
inline constexpr int kTreeImageCount = 6;

// Image `index` of the tree strip, white shown as transparent: 0 artist,
// 1 album, 2 track, 3..5 the same on grey. A null pixmap for an index
// outside 0..5. Needs a QGuiApplication.
QPixmap TreeImage(int index);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_VIEW_TREE_IMAGES_H_

/*
 * Reads PNG pictures from the program's Qt resources and serves the small tree images, cut from
 * one strip on first use and kept for later calls.
 */
#include "app/view/tree_images.h"

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <array>

// Outside any namespace, as Qt's resource macro requires.
static void InitAlbumhoundResources() { Q_INIT_RESOURCE(albumhound); }

namespace albumhound {

void InitViewResources() { InitAlbumhoundResources(); }

QImage ProgramPicture(const QString& name) {
  InitViewResources();
  QImageReader reader(name, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

namespace {

std::array<QPixmap, kTreeImageCount> LoadTreeImages() {
  InitViewResources();
  std::array<QPixmap, kTreeImageCount> images;
  const QImage strip = ProgramPicture(QStringLiteral(":/FORM1_IMAGETREE.png"));
  // The array still holds null pixmaps here, so an unreadable strip gives null images for valid
  // indexes too.
  if (strip.isNull()) return images;
  for (int i = 0; i < kTreeImageCount; ++i) {
    // Image 4, for example, takes columns 40 to 49 of the strip.
    QPixmap image = QPixmap::fromImage(
        strip.copy(i * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize));
    // The strip has no alpha: white is its transparent colour.
    image.setMask(image.createMaskFromColor(QColor(255, 255, 255)));
    images[i] = image;
  }
  return images;
}

}  // namespace

QPixmap TreeImage(int index) {
  if (index < 0 || index >= kTreeImageCount) return QPixmap();
  // Built at the first valid index, not during static initialization, when no QGuiApplication
  // exists yet; a failed load is kept too.
  static const std::array<QPixmap, kTreeImageCount> images = LoadTreeImages();
  return images[index];
}

}  // namespace albumhound

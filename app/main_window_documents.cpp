// The window's catalogues that come from outside its own dialog: named on
// the command line, handed over by a second start, dropped on the window.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/main_window.h"

namespace albumhound {
namespace {

// The local files among the dragged URLs, in their order.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.append(url.toLocalFile());
  }
  return files;
}

}  // namespace

void MainWindow::OpenCatalogueFiles(const QStringList& file_names) {
  for (const QString& file_name : file_names) OpenCatalogueFile(file_name);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // After the drop has ended: a failed open shows a message box, which must
  // not hold up the program the files came from.
  QTimer::singleShot(0, this, [this, files] { OpenCatalogueFiles(files); });
}

}  // namespace albumhound

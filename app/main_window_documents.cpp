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
  // Files that come while a catalogue is read or written wait for it,
  // instead of being refused unseen; RunFileJob comes back for them.
  pending_documents_ += file_names;
  if (file_job_ != nullptr || opening_documents_) return;
  opening_documents_ = true;
  while (!pending_documents_.isEmpty() && !close_pending_) {
    OpenCatalogueFile(pending_documents_.takeFirst());
  }
  opening_documents_ = false;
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

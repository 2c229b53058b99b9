#include "app/catalogue_file_job.h"

#include <QMetaObject>
#include <functional>
#include <utility>

namespace albumhound {

std::unique_ptr<CatalogueFileJob> CatalogueFileJob::Open(
    const QString& file_name) {
  std::unique_ptr<CatalogueFileJob> job(new CatalogueFileJob);
  CatalogueTree* opened = &job->opened_;
  job->Start([opened, file_name](QString* error) {
    return LoadCatalogue(*opened, file_name, error);
  });
  return job;
}

std::unique_ptr<CatalogueFileJob> CatalogueFileJob::Save(
    const CatalogueTree& tree, const QString& file_name,
    const SaveCatalogueOptions& options) {
  std::unique_ptr<CatalogueFileJob> job(new CatalogueFileJob);
  job->Start([&tree, file_name, options](QString* error) {
    return SaveCatalogue(tree, file_name, error, options);
  });
  return job;
}

CatalogueFileJob::~CatalogueFileJob() { Wait(); }

void CatalogueFileJob::Wait() {
  if (thread_.joinable()) thread_.join();
}

void CatalogueFileJob::Start(std::function<bool(QString*)> work) {
  // A plain thread: joining it orders its end before whatever follows, also
  // for ThreadSanitizer (a QThread ends through Qt's own wait condition,
  // which it cannot see).
  thread_ = std::thread([this, work = std::move(work)] {
    QString error;
    bool succeeded = false;
    try {
      succeeded = work(&error);
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for the catalogue");
    }
    succeeded_ = succeeded;
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
    // Delivered on this object's thread; dropped if the job goes first
    // (its destructor joins this thread before the object is gone).
    QMetaObject::invokeMethod(
        this, [this] { emit Finished(); }, Qt::QueuedConnection);
  });
}

void TreeDisposal::Clear(CatalogueTree& tree) {
  Wait();
  auto bin = std::make_unique<CatalogueTree>();
  tree.ClearInto(*bin);
  thread_ = std::thread([bin = std::move(bin)]() mutable { bin.reset(); });
}

void TreeDisposal::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace albumhound

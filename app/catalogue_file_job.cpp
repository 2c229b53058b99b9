#include "app/catalogue_file_job.h"

#include <QThread>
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

CatalogueFileJob::~CatalogueFileJob() {
  Wait();
  delete thread_;
}

void CatalogueFileJob::Wait() {
  if (thread_ != nullptr) thread_->wait();
}

void CatalogueFileJob::Start(std::function<bool(QString*)> work) {
  thread_ = QThread::create([this, work = std::move(work)] {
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
  });
  // Emitted by the thread as it ends; delivered on this object's thread.
  connect(thread_, &QThread::finished, this, &CatalogueFileJob::Finished,
          Qt::QueuedConnection);
  thread_->start();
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

#ifndef ALBUMHOUND_APP_CATALOGUE_FILE_JOB_H_
#define ALBUMHOUND_APP_CATALOGUE_FILE_JOB_H_

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"

namespace albumhound {

// The file work of one open or save on a thread of its own, so that the
// window keeps turning its event loop: reading, inflating, checking and
// parsing a catalogue into a tree of the job's own, or writing a tree's text,
// deflating it and replacing the file. Finished is emitted on the thread that
// made the job, once the work is done. Destroying the job waits for the work.
class CatalogueFileJob : public QObject {
  Q_OBJECT

 public:
  // Opens `file_name` into Opened(); the window's tree is not touched.
  static std::unique_ptr<CatalogueFileJob> Open(const QString& file_name);
  // Saves `tree` as `file_name`. The tree is read on the job's thread: it
  // must not change until the job is done (reading it meanwhile is fine).
  static std::unique_ptr<CatalogueFileJob> Save(
      const CatalogueTree& tree, const QString& file_name,
      const SaveCatalogueOptions& options);

  ~CatalogueFileJob() override;
  CatalogueFileJob(const CatalogueFileJob&) = delete;
  CatalogueFileJob& operator=(const CatalogueFileJob&) = delete;

  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  // Blocks until the work is done.
  void Wait();

  // Once done: whether it succeeded, and why not.
  bool Succeeded() const { return succeeded_; }
  const QString& Error() const { return error_; }
  // Once an open is done: the nodes read, to be moved into the window's tree
  // (CatalogueTree::AppendTree).
  CatalogueTree& Opened() { return opened_; }

 signals:
  void Finished();

 private:
  CatalogueFileJob() = default;
  void Start(std::function<bool(QString*)> work);

  std::thread thread_;
  CatalogueTree opened_;
  // Written by the job's thread before done_ is set, read after.
  bool succeeded_ = false;
  QString error_;
  std::atomic<bool> done_{false};
};

// Frees trees on a thread of its own: a million nodes take the window's
// thread most of a second to free. One tree at a time; destroying the object
// waits for the last.
class TreeDisposal {
 public:
  TreeDisposal() = default;
  ~TreeDisposal() { Wait(); }
  TreeDisposal(const TreeDisposal&) = delete;
  TreeDisposal& operator=(const TreeDisposal&) = delete;

  // Clears `tree` (as ClearAll, to its observer too) and frees its nodes on
  // the disposal's thread.
  void Clear(CatalogueTree& tree);
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_CATALOGUE_FILE_JOB_H_

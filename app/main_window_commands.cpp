// The commands and events of the main window, and its shut-down.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGesture>
#include <QGestureEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>

#include "app/app_state.h"
#include "app/catalogue_file_job.h"
#include "app/dialogs/info_form.h"
#include "app/dialogs/option_form.h"
#include "app/header_column_widths.h"
#include "app/main_window.h"
#include "app/reused_dialog.h"
#include "app/status_line.h"
#include "app/view/catalogue_model.h"
#include "app/view/catalogue_view_sync.h"
#include "app/view/cell_delegate.h"
#include "catalogue/catalogue_file.h"
#include "common/code_page.h"
#include "platform/dial_up.h"
#include "search/curl_page_fetcher.h"
#include "search/search_driver.h"
#include "search/selected_search.h"
#include "search/status_texts.h"
#include "settings/settings_file.h"

namespace albumhound {
namespace {

const char kCatalogueFilter[] = QT_TRANSLATE_NOOP(
    "albumhound::MainWindow", "File of the catalogue (*.cqm)");

// The connection dialog as the search sees it: DialUpStarted is cleared
// before the dialog opens and set from what it reports.
class DialUpRecorder : public ConnectionDialog {
 public:
  DialUpRecorder(AppState& state, ConnectionDialog* dialog)
      : state_(state), dialog_(dialog) {}
  bool Run() override {
    state_.DialUpStarted = false;
    state_.DialUpStarted = dialog_ != nullptr && dialog_->Run();
    return state_.DialUpStarted;
  }
  void Cancel() override {
    if (dialog_ != nullptr) dialog_->Cancel();
  }

 private:
  AppState& state_;
  ConnectionDialog* dialog_;
};

// A modal message box over `window`. File names and messages are shown as
// they are: a name that looks like markup is not rendered as such.
int ShowMessage(QWidget* window, QMessageBox::Icon icon, const QString& text,
                QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, window->windowTitle(), text, buttons, window);
  box.setTextFormat(Qt::PlainText);
  if (buttons & QMessageBox::No) box.setDefaultButton(QMessageBox::No);
  return box.exec();
}

// The node that takes the selection when `node` goes, as the handheld's
// tree control chose it: the next sibling, else the parent, else the
// previous sibling; null when the tree is left empty.
CatalogueNode* NeighbourOf(const CatalogueTree& tree, CatalogueNode* node) {
  if (CatalogueNode* next = tree.NextSibling(node)) return next;
  CatalogueNode* parent = tree.Parent(node);
  if (parent != nullptr) return parent;
  const int row = tree.IndexInParent(node);
  return row > 0 ? tree.ChildAt(nullptr, row - 1) : nullptr;
}

// The first artist's name, as it would be written, as a plain file name:
// a "/" would name a folder, and "." or ".." is one. Empty when the name
// gives none.
QString ProposedFileName(const QString& artist) {
  QString name = ToWide(ToAnsi(artist));
  name.replace(u'/', u'_');
  if (name == u"." || name == u"..") return QString();
  return name;
}

// The dialog's name field := `name`, a name in the dialog's folder. Qt's
// selectFile leaves the field as it was for an empty name.
void ShowFileName(QFileDialog* dialog, const QString& name) {
  if (!name.isEmpty()) {
    dialog->selectFile(name);
  } else if (auto* field = dialog->findChild<QLineEdit*>(
                 QStringLiteral("fileNameEdit"))) {
    field->clear();
  }
}

// Forgets the edits `field` keeps for undo, text, cursor and selection
// left as they are. Qt's line edit keeps every edit until its text is set.
void ForgetUndo(QLineEdit* field) {
  const int cursor = field->cursorPosition();
  const int start = field->selectionStart();
  const int length = int(field->selectedText().size());
  field->setText(field->text());
  if (start >= 0 && start + length == cursor) {
    field->setSelection(start, length);
  } else if (start >= 0) {
    field->setSelection(start + length, -length);
  } else {
    field->setCursorPosition(cursor);
  }
}

}  // namespace

void MainWindow::ConnectCommands() {
  connect(search_button_, &QPushButton::clicked, this,
          &MainWindow::SearchCommand);
  connect(stop_button_, &QPushButton::clicked, this, &MainWindow::StopCommand);
  connect(options_button_, &QPushButton::clicked, this,
          &MainWindow::OptionsCommand);
  connect(info_button_, &QPushButton::clicked, this, &MainWindow::InfoCommand);
  connect(new_button_, &QPushButton::clicked, this, &MainWindow::NewCommand);
  connect(open_button_, &QPushButton::clicked, this, &MainWindow::OpenCommand);
  connect(save_button_, &QPushButton::clicked, this, &MainWindow::SaveCommand);
  connect(find_button_, &QPushButton::clicked, this, &MainWindow::FindCommand);
  connect(find_box_, &QLineEdit::returnPressed, this, &MainWindow::FindCommand);
  connect(search_box_->lineEdit(), &QLineEdit::returnPressed, this,
          &MainWindow::SearchCommand);

  connect(column_header_, &QHeaderView::sectionClicked, this,
          [this](int column) {
            // A sort would reorder the nodes a save is reading.
            if (!file_job_) model_->HeaderClick(column);
          });
  connect(tree_view_, &QTreeView::doubleClicked, this,
          &MainWindow::ShowNodeToggle);
  connect(sync_, &CatalogueViewSync::SelectionChanged, this,
          &MainWindow::ShowSelectedName);
  connect(tree_view_, &QWidget::customContextMenuRequested, this,
          &MainWindow::ShowTreeMenu);

  auto shortcut = [this](const QKeySequence& keys, QWidget* scope,
                         Qt::ShortcutContext context, auto slot) {
    auto* s = new QShortcut(keys, scope);
    s->setContext(context);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence::Open, this, Qt::WindowShortcut,
           &MainWindow::OpenCommand);
  shortcut(QKeySequence::Save, this, Qt::WindowShortcut,
           &MainWindow::SaveCommand);
  shortcut(QKeySequence::New, this, Qt::WindowShortcut,
           &MainWindow::NewCommand);
  shortcut(QKeySequence(Qt::Key_Escape), this, Qt::WindowShortcut,
           &MainWindow::StopCommand);
  shortcut(QKeySequence::Find, this, Qt::WindowShortcut, [this] {
    find_box_->setFocus(Qt::ShortcutFocusReason);
    find_box_->selectAll();
  });
  shortcut(QKeySequence::Delete, tree_view_, Qt::WidgetShortcut,
           &MainWindow::DeleteCommand);
  // The keys' double tap; the keypad's Enter matches without its modifier.
  for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
    shortcut(QKeySequence(enter), tree_view_, Qt::WidgetShortcut,
             &MainWindow::ShowNodeToggle);
  }
}

void MainWindow::SearchCommand() {
  if (searching_ || file_job_) return;
  searching_ = true;
  search_words_ = search_box_->currentText();
  search_mode_ = artist_radio_->isChecked()  ? SearchMode::kArtist
                 : album_radio_->isChecked() ? SearchMode::kTitle
                                             : SearchMode::kNeither;
  // From here to the end of the run SearchText and Mode give these, so
  // that typing or a radio click during the run changes nothing of it.
  DialUpRecorder dialog(state_, connection_dialog_);
  // The options dialog can be used during the run; its limits and filter
  // act from the next search on, the connection fields at the next page.
  const Settings run_settings = state_.Settings;
  const SearchEnd end = RunSelectedSearch(*this, *fetcher_, *fetcher_, dialog,
                                          run_settings, state_.StopRequested);
  // A connection is kept for one run only.
  fetcher_->CloseConnections();
  searching_ = false;
  // The status line names what is missing; the options hold it.
  if (end == SearchEnd::kNeedsSetting && !close_pending_) OptionsCommand();
  if (close_pending_) close();
}

void MainWindow::StopCommand() {
  state_.StopRequested.store(true);
  // A connection dialog the search has open goes as well, dial and all.
  if (searching_ && connection_dialog_ != nullptr) connection_dialog_->Cancel();
}

void MainWindow::OptionsCommand() {
  ShowOptionForm(
      state_.Settings, [this](const Settings&) { ApplyTreeFont(); }, this);
}

void MainWindow::InfoCommand() { ShowInfoForm(this); }

void MainWindow::NewCommand() {
  if (file_job_) return;
  if (!disposal_) disposal_ = std::make_unique<TreeDisposal>();
  disposal_->Clear(tree_);
}

void MainWindow::FindCommand() {
  // Undo goes back to the last find, no further: the edits of a whole
  // session of finds would all be kept.
  ForgetUndo(find_box_);
  if (tree_.NodeCount() == 0) return;
  tree_view_->setUpdatesEnabled(false);
  CatalogueNode* found =
      tree_.FindNextByName(tree_.Selected(), find_box_->text());
  if (found != nullptr) {
    tree_.Select(found);
    sync_->ShowSelected(QAbstractItemView::PositionAtTop);
  } else {
    SetStatusText(NotFoundStatus());
  }
  tree_view_->setUpdatesEnabled(true);
}

bool MainWindow::CheckTreeMenu() const {
  return tree_.NodeCount() > 0 && tree_.Selected() != nullptr;
}

void MainWindow::ShowTreeMenu(const QPoint& view_pos) {
  if (!CheckTreeMenu()) return;
  tree_menu_->popup(tree_view_->viewport()->mapToGlobal(view_pos));
}

void MainWindow::DeleteCommand() {
  if (!CheckTreeMenu() || file_job_) return;
  CatalogueNode* doomed = tree_.Selected();
  // An album that goes with its last track hands on its own neighbour.
  CatalogueNode* parent = tree_.Parent(doomed);
  CatalogueNode* next = parent != nullptr && tree_.ChildCount(parent) == 1
                            ? NeighbourOf(tree_, parent)
                            : NeighbourOf(tree_, doomed);
  tree_.DeleteNodeAndEmptyParent(doomed);
  tree_.Select(next);
  sync_->ShowSelected();
  ShowSelectedName();
  // Not the name of a node that is gone.
  if (next == nullptr) SetStatusText(QString());
}

void MainWindow::ShowNodeToggle() {
  CatalogueNode* selected = tree_.Selected();
  if (selected == nullptr) return;
  tree_.ToggleExpanded(selected);
  sync_->ShowExpanded(selected);
}

void MainWindow::ShowSelectedName() {
  if (tree_.NodeCount() > 0) {
    delegate_->SetFocusedColumn(0);
    tree_view_->viewport()->update();
  }
  if (CatalogueNode* selected = tree_.Selected()) {
    SetStatusText(tree_.GetCell(selected, 0));
  }
}

QString MainWindow::RunCatalogueDialog(bool save,
                                       const QString& proposed_name) {
  QFileDialog* dialog = MakeCatalogueDialog();
  const QString filter = tr(kCatalogueFilter);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave
                             : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setWindowTitle(save ? tr("Specify name of the catalogue")
                              : tr("Select the catalogue"));
  dialog->setNameFilters({filter});
  dialog->selectNameFilter(filter);
  // Where the last catalogue was opened or saved, whatever folder the dialog
  // was left in: a typed path does not move it.
  if (!last_file_.isEmpty()) {
    dialog->setDirectory(QFileInfo(last_file_).absolutePath());
  }
  if (save) {
    ShowFileName(dialog, proposed_name);
  } else if (!last_file_.isEmpty()) {
    ShowFileName(dialog, QFileInfo(last_file_).fileName());
  }
  const int result = dialog->exec();
  DropFocusWatch(dialog);
  // After a typed path and Enter, Qt's dialog can leave its completion
  // pop-up open over the window, where it takes the next click.
  for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
    completer->popup()->hide();
  }
  if (result != QDialog::Accepted) return QString();
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return QString();
  if (dialog->selectedNameFilter() != filter) return QString();
  return files.first();
}

void MainWindow::OpenCommand() {
  if (file_job_) return;
  const QString file_name = RunCatalogueDialog(false, QString());
  if (!file_name.isEmpty()) OpenCatalogueFile(file_name);
}

void MainWindow::SaveCommand() {
  if (tree_.NodeCount() == 0 || file_job_) return;
  const QString chosen = RunCatalogueDialog(
      true, ProposedFileName(tree_.GetCell(tree_.FirstTopLevel(), 0)));
  if (chosen.isEmpty()) return;
  const QString target = CatalogueFileName(chosen);
  // The dialog asked about the name as typed; the name rule may have made
  // it another file, which must not be replaced unasked either.
  if (target != chosen && QFileInfo::exists(target)) {
    const int answer =
        ShowMessage(this, QMessageBox::Question,
                    tr("%1 already exists.\nDo you want to replace it?")
                        .arg(QFileInfo(target).fileName()),
                    QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
  }
  SaveCatalogueFile(target);
}

QFileDialog* MainWindow::MakeCatalogueDialog() {
  if (catalogue_dialog_ == nullptr) {
    catalogue_dialog_ = new QFileDialog(this);
    catalogue_dialog_->setObjectName(QStringLiteral("CatalogueDialog"));
    // Qt's own dialog, the same on every desktop.
    catalogue_dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    KeepHeaderIconsSteady(catalogue_dialog_);
    catalogue_dialog_->setDirectory(platform_.catalogue_folder);
  }
  return catalogue_dialog_;
}

bool MainWindow::RunFileJob(std::unique_ptr<CatalogueFileJob> job,
                            const QString& progress) {
  file_job_ = job.get();
  const QString status_before = status_label_->text();
  const QCursor cursor_before = cursor();
  const int progress_maximum = progress_bar_->maximum();
  const int progress_value = progress_bar_->value();
  ShowFileJobRunning(true);
  setCursor(Qt::WaitCursor);
  SetStatusText(progress);
  progress_bar_->setRange(0, 0);  // busy, for as long as it takes
  {
    QEventLoop loop;
    connect(job.get(), &CatalogueFileJob::Finished, &loop, &QEventLoop::quit);
    if (!job->IsDone()) loop.exec();
  }
  // The loop also ends when the program quits; the file is finished first.
  job->Wait();
  const bool ok = job->Succeeded();
  if (ok && job->Opened().FirstTopLevel() != nullptr) {
    CatalogueModel::Batch batch(*model_);
    tree_.AppendTree(job->Opened());
  }
  const QString error = job->Error();
  job.reset();
  file_job_ = nullptr;
  progress_bar_->setRange(0, progress_maximum);
  progress_bar_->setValue(progress_value);
  SetStatusText(status_before);
  setCursor(cursor_before);
  ShowFileJobRunning(false);
  if (!ok) ShowMessage(this, QMessageBox::Warning, error, QMessageBox::Ok);
  if (close_pending_ && !searching_) {
    close();
  } else if (!pending_documents_.isEmpty() && !opening_documents_) {
    QTimer::singleShot(0, this, [this] { OpenCatalogueFiles({}); });
  }
  return ok;
}

void MainWindow::ShowFileJobRunning(bool running) {
  for (QWidget* command :
       {static_cast<QWidget*>(search_button_),
        static_cast<QWidget*>(new_button_), static_cast<QWidget*>(open_button_),
        static_cast<QWidget*>(save_button_)}) {
    command->setEnabled(!running);
  }
  column_header_->setSectionsClickable(!running);
  for (QAction* action : tree_menu_->actions()) action->setEnabled(!running);
}

bool MainWindow::OpenCatalogueFile(const QString& file_name) {
  if (file_job_) return false;
  const bool ok = RunFileJob(
      CatalogueFileJob::Open(file_name),
      tr("Opening the catalogue %1").arg(QFileInfo(file_name).fileName()));
  if (ok) last_file_ = file_name;
  return ok;
}

bool MainWindow::SaveCatalogueFile(const QString& file_name) {
  if (file_job_) return false;
  SaveCatalogueOptions options;
  options.code_page = state_.CodePage;
  options.temp_directory = platform_.temp_folder;
  const bool ok = RunFileJob(
      CatalogueFileJob::Save(tree_, file_name, options),
      tr("Saving the catalogue %1").arg(QFileInfo(file_name).fileName()));
  if (ok) last_file_ = file_name;
  return ok;
}

void MainWindow::RaiseWindow() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_view_ && event->type() == QEvent::Resize) {
    FitNameColumn();
  } else if (watched == tree_view_->viewport() &&
             (event->type() == QEvent::MouseButtonPress ||
              event->type() == QEvent::MouseButtonDblClick)) {
    // Off the rows a tap keeps the selection; Qt's views would clear it,
    // and the commands that act on it would do nothing.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!tree_view_->indexAt(mouse->position().toPoint()).isValid()) {
      return true;
    }
  } else if (watched == tree_view_->viewport() &&
             event->type() == QEvent::ContextMenu) {
    // A pointer off the rows points at no node: no menu. The menu key has
    // no pointer and stays the selection's.
    const auto* request = static_cast<QContextMenuEvent*>(event);
    if (request->reason() != QContextMenuEvent::Keyboard &&
        !tree_view_->indexAt(request->pos()).isValid()) {
      return true;
    }
  } else if (watched == tree_view_->viewport() &&
             event->type() == QEvent::Gesture) {
    auto* gestures = static_cast<QGestureEvent*>(event);
    if (auto* hold = static_cast<QTapAndHoldGesture*>(
            gestures->gesture(Qt::TapAndHoldGesture))) {
      gestures->accept(hold);
      const QPoint at =
          tree_view_->viewport()->mapFromGlobal(hold->position().toPoint());
      if (hold->state() == Qt::GestureFinished &&
          tree_view_->indexAt(at).isValid()) {
        ShowTreeMenu(at);
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier ||
      event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Right:
      case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
      case Qt::Key_Left:
      case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (file_job_) {
    // A file half written is worse than a close that waits: the close
    // follows when the open or save is done.
    close_pending_ = true;
    event->ignore();
    return;
  }
  if (searching_) {
    // The search runs inside a command further up this thread's stack; it
    // must end before the window goes. The close follows when it has.
    StopCommand();
    close_pending_ = true;
    event->ignore();
    return;
  }
  ShutDownNow();
  event->accept();
}

void MainWindow::ShutDownNow() {
  if (shut_down_) return;
  shut_down_ = true;
  // Every connection this program brought up goes down, also one dialled
  // before a later connection dialog was cancelled (which clears
  // DialUpStarted); one it did not bring up is left alone.
  platform_.dial_up.HangUp();
  QString error;
  if (!SaveSettings(platform_.settings_path, state_.Settings, *column_widths_,
                    history_, platform_.protection, &error)) {
    // The close goes on, but the changes are not to vanish unnoticed.
    ShowMessage(this, QMessageBox::Warning,
                tr("The settings could not be saved.") + u'\n' + error,
                QMessageBox::Ok);
  }
  emit ShutDown();
}

}  // namespace albumhound

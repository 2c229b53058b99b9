#ifndef ALBUMHOUND_APP_MAIN_WINDOW_H_
#define ALBUMHOUND_APP_MAIN_WINDOW_H_

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "app/app_state.h"
#include "app/combo_history_list.h"
#include "catalogue/catalogue_tree.h"
#include "search/connection_dialog.h"
#include "search/search_mode.h"
#include "search/search_window.h"

class QComboBox;
class QFileDialog;
class QFrame;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace albumhound {

class CatalogueFileJob;
class CatalogueModel;
class TreeDisposal;
class CatalogueViewSync;
class CellDelegate;
class CommFormOpener;
class CurlPageFetcher;
class EncodingMenu;
class HeaderColumnWidths;
class StatusLine;

// Form1, the program's one window: the search strip at the top, the
// catalogue tree with its column header, the file and find strip and the
// status line at the bottom. Building it runs the create step (captions,
// LoadSettings, caption, dialog folder, focus, StopButton over SearchButton,
// FitNameColumn, the encoding item, ApplyTreeFont). Its controls carry
// their names as object names ("SearchBox", "StopButton", ...).
//
// It is the search's window: the search runs inside SearchButton's command
// and keeps the window handling events, so every command stays available
// between albums; only a second search cannot start.
class MainWindow : public QWidget, public SearchWindow {
  Q_OBJECT

 public:
  // The window's initial size, the handheld's screen.
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 320;

  // `platform` is start-up's (or a test's); the window makes no platform
  // object of its own.
  MainWindow(AppState& state, const AppPlatform& platform,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // SearchWindow.
  CatalogueTree& Tree() override { return tree_; }
  QString SearchText() const override;
  HistoryList& SearchHistory() override { return history_; }
  SearchMode Mode() const override;
  void SetStatusText(const QString& text) override;
  void RepaintStatus() override;
  void ShowWaitCursor() override;
  void ShowArrowCursor() override;
  void SetStopButtonVisible(bool visible) override;
  void SetProgressPosition(int position) override;
  void SetProgressMaximum(int maximum) override;
  void ProcessOnePendingMessage() override;

  // The connection dialog a search offers when the first page does not
  // come; not owned. By default the window's own, a fresh CommForm over the
  // window for every offer; null offers none: no dial-up starts.
  void SetConnectionDialog(ConnectionDialog* dialog) {
    connection_dialog_ = dialog;
  }

  // Commands.
  void SearchCommand();
  // Sets StopRequested and closes a connection dialog the search opened.
  void StopCommand();
  // A fresh options dialog over the window; "Ok" applies the tree font at
  // once.
  void OptionsCommand();
  // A fresh about dialog over the window.
  void InfoCommand();
  void NewCommand();
  void OpenCommand();
  void SaveCommand();
  void FindCommand();
  // Deletes the selected node (and an album left without tracks) when
  // CheckTreeMenu allows the tree's menu.
  void DeleteCommand();
  // Opens or saves a catalogue file; a failure shows its message in a
  // message box and leaves the tree as it was. True on success. The file
  // work runs on a thread of its own while the window turns its event loop
  // (the wait cursor on, the status line telling what is done); meanwhile
  // the commands that would change the tree (search, new, open, save,
  // delete, sort) are refused and show it, and a close waits for the end.
  // False at once, doing nothing, while another open or save runs.
  bool OpenCatalogueFile(const QString& file_name);
  bool SaveCatalogueFile(const QString& file_name);
  // Opens each file in turn as OpenCatalogueFile does (named on the command
  // line, handed over by a second start, dropped on the window); while
  // another open or save runs they wait for it.
  void OpenCatalogueFiles(const QStringList& file_names);

  // Column 0 := the header's width less columns 1 to 3 less 16, with no
  // lower bound. The header shows a width below 0 as 0; NameColumnWidth
  // gives the value as computed.
  void FitNameColumn();
  int NameColumnWidth() const { return name_column_width_; }
  // The tree's font from the settings: face, pixel height, bold.
  void ApplyTreeFont();
  // Expands or collapses the selected node.
  void ShowNodeToggle();
  // Focused column back to 0; the selected node's name in the status line.
  void ShowSelectedName();
  // Whether the tree's menu may open: the tree holds a node and one is
  // selected.
  bool CheckTreeMenu() const;
  // Brings the window to the front (asked by a second start).
  void RaiseWindow();

  bool IsSearching() const { return searching_; }
  bool IsFileJobRunning() const { return file_job_ != nullptr; }
  AppState& State() { return state_; }
  CatalogueModel& Model() { return *model_; }
  CellDelegate& Delegate() { return *delegate_; }
  CatalogueViewSync& ViewSync() { return *sync_; }
  QTreeView* CatalogueView() const { return tree_view_; }
  // Null until the first open or save command.
  QFileDialog* CatalogueDialog() const { return catalogue_dialog_; }
  EncodingMenu* Encodings() const { return encoding_menu_; }
  QMenu* TreeMenu() const { return tree_menu_; }

 signals:
  // The close was accepted: the settings are written, or the user was told
  // why they could not be.
  void ShutDown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Arrow keys that the focused control leaves alone move the focus.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Files dropped on the window open as catalogues.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void ConnectCommands();
  void CreateStep();
  void ShowTreeMenu(const QPoint& view_pos);
  // Runs the catalogue dialog; the chosen file, or empty when the user
  // cancelled or chose another filter.
  QString RunCatalogueDialog(bool save, const QString& proposed_name);
  // The catalogue dialog, built on first use: it is a good part of the
  // window's start-up.
  QFileDialog* MakeCatalogueDialog();
  // Runs the job to its end (see OpenCatalogueFile) and moves what an open
  // read into the tree; `progress` is the status line meanwhile.
  bool RunFileJob(std::unique_ptr<CatalogueFileJob> job,
                  const QString& progress);
  // Enables or disables the commands that would change the tree.
  void ShowFileJobRunning(bool running);
  void ShutDownNow();

  AppState& state_;
  const AppPlatform platform_;
  CatalogueTree tree_;
  // Frees what New clears; declared after the tree, so it goes first.
  std::unique_ptr<TreeDisposal> disposal_;
  std::unique_ptr<CatalogueModel> model_;
  std::unique_ptr<CurlPageFetcher> fetcher_;
  std::unique_ptr<CommFormOpener> comm_form_opener_;
  ConnectionDialog* connection_dialog_ = nullptr;

  QFrame* top_panel_ = nullptr;
  QFrame* button_panel_ = nullptr;
  QPushButton* stop_button_ = nullptr;
  QPushButton* search_button_ = nullptr;
  QPushButton* options_button_ = nullptr;
  QPushButton* info_button_ = nullptr;
  QFrame* query_panel_ = nullptr;
  QComboBox* search_box_ = nullptr;
  QFrame* mode_panel_ = nullptr;
  QRadioButton* artist_radio_ = nullptr;
  QRadioButton* album_radio_ = nullptr;
  QFrame* bottom_panel_ = nullptr;
  QFrame* status_strip_ = nullptr;
  StatusLine* status_label_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QFrame* tool_panel_ = nullptr;
  QPushButton* new_button_ = nullptr;   // BitBtn1
  QPushButton* open_button_ = nullptr;  // BitBtn2
  QPushButton* save_button_ = nullptr;  // BitBtn3
  QLineEdit* find_box_ = nullptr;
  QPushButton* find_button_ = nullptr;  // BitBtn4
  QTreeView* tree_view_ = nullptr;
  QHeaderView* column_header_ = nullptr;
  CellDelegate* delegate_ = nullptr;
  CatalogueViewSync* sync_ = nullptr;
  EncodingMenu* encoding_menu_ = nullptr;
  QMenu* tree_menu_ = nullptr;
  QFileDialog* catalogue_dialog_ = nullptr;

  ComboHistoryList history_;
  std::unique_ptr<HeaderColumnWidths> column_widths_;
  int name_column_width_ = 0;
  // The catalogue file last opened or saved: the catalogue dialog starts in
  // its folder.
  QString last_file_;

  // While a search runs: what it searches for, as it was at its start.
  bool searching_ = false;
  QString search_words_;
  SearchMode search_mode_ = SearchMode::kArtist;
  // The open or save under way, or null.
  CatalogueFileJob* file_job_ = nullptr;
  // A close came during a search or a file job; it is carried out when the
  // search (or the job) ends.
  bool close_pending_ = false;
  // Files to open once the file job under way has ended.
  QStringList pending_documents_;
  bool opening_documents_ = false;
  bool shut_down_ = false;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_MAIN_WINDOW_H_

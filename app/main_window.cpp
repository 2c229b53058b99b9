#include "app/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/app_state.h"
#include "app/captions.h"
#include "app/catalogue_file_job.h"
#include "app/dialogs/comm_form.h"
#include "app/dialogs/panel.h"
#include "app/dock_layout.h"
#include "app/encoding_menu.h"
#include "app/header_column_widths.h"
#include "app/named_combo_accessible.h"
#include "app/palette/design_colour.h"
#include "app/status_line.h"
#include "app/view/catalogue_model.h"
#include "app/view/catalogue_view_sync.h"
#include "app/view/cell_delegate.h"
#include "app/view/focused_column_filter.h"
#include "app/view/tree_images.h"
#include "app/view/view_setup.h"
#include "common/code_page.h"
#include "common/version.h"
#include "search/curl_page_fetcher.h"
#include "settings/settings_file.h"

namespace albumhound {
namespace {

using Side = DockLayout::Side;

constexpr int kSearchBoxHeight = 14;
constexpr int kStatusWidth = 163;
constexpr int kProgressWidth = 66;

// The form gives font heights in pixels.
QFont PixelFont(const QFont& base, int pixels) {
  QFont font = base;
  font.setPixelSize(pixels);
  return font;
}

QFrame* StripPanel(QWidget* parent, const char* name, const QColor* colour,
                   bool edge = false) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QLatin1String(name));
  if (edge) {
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
  }
  if (colour != nullptr) {
    SetDesignColour(panel, QPalette::Window, {*colour, QPalette::Window});
    panel->setAutoFillBackground(true);
  }
  return panel;
}

// A button that shows its glyph only; the caption names the command for
// tool tips and accessibility.
QPushButton* GlyphButton(QWidget* parent, const char* name, const char* glyph,
                         int glyph_size, const QString& tip,
                         const QColor* colour) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setIcon(QIcon(QPixmap::fromImage(ProgramPicture(
      QStringLiteral(":/") + QLatin1String(glyph) + QStringLiteral(".png")))));
  button->setIconSize(QSize(glyph_size, glyph_size));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFocusPolicy(Qt::StrongFocus);
  if (colour != nullptr) {
    SetDesignColour(button, QPalette::Button, {*colour, QPalette::Button});
  }
  return button;
}

}  // namespace

MainWindow::MainWindow(AppState& state, const AppPlatform& platform,
                       QWidget* parent)
    : QWidget(parent),
      state_(state),
      platform_(platform),
      model_(std::make_unique<CatalogueModel>(tree_)),
      fetcher_(std::make_unique<CurlPageFetcher>(state.Settings,
                                                 state.StopRequested)),
      history_(nullptr) {
  InitViewResources();
  comm_form_opener_ = std::make_unique<CommFormOpener>(platform_.phone_book,
                                                       platform_.dial_up, this);
  connection_dialog_ = comm_form_opener_.get();
  BuildControls();
  ConnectCommands();
  CreateStep();
}

MainWindow::~MainWindow() {
  // The view goes before the model it shows, the model before the tree.
  // Its events stop reaching eventFilter first: while it is being torn
  // down, asking it for its viewport there is a call on a half-destroyed
  // object.
  tree_view_->viewport()->removeEventFilter(this);
  tree_view_->removeEventFilter(this);
  delete tree_view_;
  tree_view_ = nullptr;
}

void MainWindow::BuildControls() {
  static const QColor kPanelGrey(195, 195, 195);
  static const QColor kStatusBlue(225, 225, 255);
  static const QColor kToolGrey(230, 230, 230);
  static const QColor kSearchCream(255, 251, 240);
  static const QColor kHeaderGrey(189, 189, 189);

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  QIcon icon;
  for (const char* picture : {":/IDIOT.png", ":/IDIOT_256.png"}) {
    icon.addPixmap(QPixmap::fromImage(ProgramPicture(QLatin1String(picture))));
  }
  setWindowIcon(icon);
  setFont(DialogFont(10));
  auto* form_layout = new DockLayout(this, 0);

  encoding_menu_ = new EncodingMenu(this);
  tree_menu_ = new QMenu(this);
  tree_menu_->setObjectName(QStringLiteral("TreeMenu"));
  QAction* delete_action = tree_menu_->addAction(tr("Delete"));
  connect(delete_action, &QAction::triggered, this, &MainWindow::DeleteCommand);

  top_panel_ = StripPanel(this, "TopPanel", &kPanelGrey);
  form_layout->AddWidget(top_panel_, Side::kTop, 42);
  auto* top_layout = new DockLayout(top_panel_, 0);

  // Buttons sit at fixed places inside this panel, no layout.
  button_panel_ = StripPanel(top_panel_, "ButtonPanel", nullptr);
  top_layout->AddWidget(button_panel_, Side::kLeft, 108);
  stop_button_ = GlyphButton(button_panel_, "StopButton", "GB_STOP_BITMAP", 24,
                             tr("Stop the search (Esc)"), &kPanelGrey);
  stop_button_->setGeometry(50, 13, 32, 32);
  search_button_ =
      GlyphButton(button_panel_, "SearchButton", "GB_CONNECT_BITMAP", 24,
                  tr("Search (Enter)"), &kPanelGrey);
  search_button_->setGeometry(2, 5, 32, 32);
  options_button_ =
      GlyphButton(button_panel_, "OptionsButton", "GB_OPTION_BITMAP", 24,
                  tr("Options"), &kPanelGrey);
  options_button_->setGeometry(36, 5, 32, 32);
  info_button_ = GlyphButton(button_panel_, "InfoButton", "GB_INFO_BITMAP", 24,
                             tr("About Albumhound"), &kPanelGrey);
  info_button_->setGeometry(70, 5, 32, 32);

  query_panel_ = StripPanel(top_panel_, "QueryPanel", nullptr);
  top_layout->AddWidget(query_panel_, Side::kClient);
  auto* query_layout = new DockLayout(query_panel_, 2);
  search_box_ = new QComboBox(query_panel_);
  search_box_->setObjectName(QStringLiteral("SearchBox"));
  search_box_->setEditable(true);
  // The history is kept by the search, not by Enter.
  search_box_->setInsertPolicy(QComboBox::NoInsert);
  // No completion from the history: it would change the words as they are
  // typed, and it lowercases every entry again on each one added, which
  // makes a loaded history of long entries take minutes.
  search_box_->setCompleter(nullptr);
  // The layout gives the box its width; measuring every entry of the
  // history for a width nobody uses takes seconds for a long one.
  search_box_->setSizeAdjustPolicy(
      QComboBox::AdjustToMinimumContentsLengthWithIcon);
  search_box_->setFont(PixelFont(font(), 12));
  search_box_->setMinimumSize(0, 0);
  SetDesignColour(search_box_, QPalette::Base, {kSearchCream, QPalette::Base});
  search_box_->addItem(QString());
  search_box_->setCurrentIndex(0);
  search_box_->setToolTip(tr("Search words"));
  // Named by what it is for; its words are its value.
  NameComboBox(search_box_, search_box_->toolTip());
  // A combo box is as tall as its font needs, as on the handheld, where the
  // system sized it by its font whatever height the form gave.
  query_layout->AddWidget(
      search_box_, Side::kTop,
      std::max(kSearchBoxHeight, search_box_->minimumSizeHint().height()));
  history_ = ComboHistoryList(search_box_);

  mode_panel_ = StripPanel(query_panel_, "ModePanel", nullptr);
  query_layout->AddWidget(mode_panel_, Side::kClient);
  auto* mode_layout = new DockLayout(mode_panel_, 0);
  artist_radio_ = new QRadioButton(QStringLiteral("Artist"), mode_panel_);
  artist_radio_->setObjectName(QStringLiteral("ArtistRadio"));
  artist_radio_->setFont(PixelFont(font(), 11));
  artist_radio_->setChecked(true);
  mode_layout->AddWidget(artist_radio_, Side::kLeft);
  album_radio_ = new QRadioButton(QStringLiteral("Album"), mode_panel_);
  album_radio_->setObjectName(QStringLiteral("AlbumRadio"));
  album_radio_->setFont(PixelFont(font(), 11));
  mode_layout->AddWidget(album_radio_, Side::kLeft);

  bottom_panel_ = StripPanel(this, "BottomPanel", nullptr, /*edge=*/true);
  form_layout->AddWidget(bottom_panel_, Side::kBottom, 40);
  auto* bottom_layout = new DockLayout(bottom_panel_, 0);
  status_strip_ = StripPanel(bottom_panel_, "StatusStrip", &kStatusBlue);
  bottom_layout->AddWidget(status_strip_, Side::kBottom, 14);
  auto* status_layout = new DockLayout(status_strip_, 0);
  status_label_ = new StatusLine(status_strip_);
  status_label_->setObjectName(QStringLiteral("StatusLabel"));
  status_label_->setFont(PixelFont(font(), 11));
  progress_bar_ = new QProgressBar(status_strip_);
  progress_bar_->setObjectName(QStringLiteral("ProgressBar"));
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  progress_bar_->setTextVisible(false);
  status_layout->AddWidget(progress_bar_, Side::kLeft, kProgressWidth);
  // At the handheld's width the line has its 163 pixels at the right; a
  // wider window gives it the rest, so that less of it is cut.
  status_layout->AddWidget(new QWidget(status_strip_), Side::kLeft,
                           kWidth - 2 - kProgressWidth - kStatusWidth);
  status_layout->AddWidget(status_label_, Side::kClient);
  // The encoding menu is offered from the status strip.
  status_strip_->setToolTip(tr("Right-click: encoding"));
  for (QWidget* w : {static_cast<QWidget*>(status_strip_),
                     static_cast<QWidget*>(status_label_),
                     static_cast<QWidget*>(progress_bar_)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& pos) {
              encoding_menu_->popup(w->mapToGlobal(pos));
            });
  }

  tool_panel_ = StripPanel(bottom_panel_, "ToolPanel", &kToolGrey);
  bottom_layout->AddWidget(tool_panel_, Side::kClient);
  auto* tool_layout = new DockLayout(tool_panel_, 2);
  new_button_ = GlyphButton(tool_panel_, "BitBtn1", "GRB_NEW_BITMAP", 12,
                            tr("New catalogue (Ctrl+N)"), nullptr);
  tool_layout->AddWidget(new_button_, Side::kLeft, 20);
  open_button_ = GlyphButton(tool_panel_, "BitBtn2", "GRB_OPEN_BITMAP", 12,
                             tr("Open a catalogue (Ctrl+O)"), nullptr);
  tool_layout->AddWidget(open_button_, Side::kLeft, 20);
  save_button_ = GlyphButton(tool_panel_, "BitBtn3", "GRB_SAVE_BITMAP", 12,
                             tr("Save the catalogue (Ctrl+S)"), nullptr);
  tool_layout->AddWidget(save_button_, Side::kLeft, 20);
  find_box_ = new QLineEdit(tool_panel_);
  find_box_->setObjectName(QStringLiteral("FindBox"));
  find_box_->setToolTip(tr("Name to find (Ctrl+F)"));
  find_box_->setAccessibleName(find_box_->toolTip());
  find_box_->setMinimumSize(0, 0);
  tool_layout->AddWidget(find_box_, Side::kClient);
  find_button_ = GlyphButton(tool_panel_, "BitBtn4", "GRB_AGAIN_BITMAP", 12,
                             tr("Find next (Enter)"), nullptr);
  tool_layout->AddWidget(find_button_, Side::kRight, 20);

  // The tree with its header on top: ColumnHeader and CatalogueTree.
  tree_view_ = new QTreeView(this);
  tree_view_->setObjectName(QStringLiteral("CatalogueTree"));
  tree_view_->setAccessibleName(tr("Catalogue"));
  tree_view_->setFrameShape(QFrame::NoFrame);
  tree_view_->setModel(model_.get());
  tree_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_view_->setRootIsDecorated(false);
  tree_view_->setExpandsOnDoubleClick(false);
  tree_view_->setSortingEnabled(false);
  tree_view_->setContextMenuPolicy(Qt::CustomContextMenu);
  delegate_ = new CellDelegate(tree_view_);
  SetUpCatalogueView(tree_view_, delegate_);
  new FocusedColumnFilter(tree_view_, delegate_);
  sync_ = new CatalogueViewSync(tree_view_, model_.get());
  form_layout->AddWidget(tree_view_, Side::kClient);

  column_header_ = tree_view_->header();
  column_header_->setObjectName(QStringLiteral("ColumnHeader"));
  column_header_->setFont(PixelFont(font(), 11));
  column_header_->setFixedHeight(14);
  column_header_->setMinimumSectionSize(0);
  column_header_->setStretchLastSection(false);
  column_header_->setSectionsClickable(true);
  column_header_->setSectionsMovable(true);
  column_header_->setHighlightSections(false);
  column_header_->setSectionResizeMode(QHeaderView::Interactive);
  FollowApplicationPalette(column_header_, [header = column_header_] {
    const QColor ground =
        ResolveColour({kHeaderGrey, QPalette::Button},
                      QApplication::palette(header), QPalette::Active);
    header->setStyleSheet(
        // The header's own ground too: the spare room right of the last
        // section. One pixel of padding a side, so that "Genre" fits the 30
        // pixels its column has.
        QStringLiteral("QHeaderView { background-color: %1; } "
                       "QHeaderView::section { background-color: %1; "
                       "border: 0px; border-right: 1px solid gray; "
                       "padding: 0px 1px; }")
            .arg(ground.name()));
  });
  column_header_->resizeSection(0, 150);
  column_header_->resizeSection(1, 30);
  column_header_->resizeSection(2, 36);
  column_header_->resizeSection(3, 30);
  column_widths_ = std::make_unique<HeaderColumnWidths>(column_header_);
  tree_view_->installEventFilter(this);
  // Tap-and-hold (a long press of a finger or the mouse) asks for the
  // tree's menu, as on the handheld.
  tree_view_->viewport()->grabGesture(Qt::TapAndHoldGesture);
  tree_view_->viewport()->installEventFilter(this);

  resize(kWidth, kHeight);
}

void MainWindow::CreateStep() {
  artist_radio_->setText(ArtistCaption());
  album_radio_->setText(AlbumCaption());
  // The radio buttons are as wide as their captions.
  layout()->invalidate();
  const std::array<QString, 4> captions = ColumnCaptions();
  for (int column = 0; column < kColumnCount; ++column) {
    model_->SetHeaderCaption(column, captions[column]);
  }

  LoadSettings(platform_.settings_path, state_.Settings, *column_widths_,
               history_, platform_.protection);

  setWindowTitle(QString::fromLatin1(kProgramCaption));
  setAcceptDrops(true);
  search_box_->setFocus();

  stop_button_->hide();
  stop_button_->move(search_button_->pos());

  layout()->activate();
  FitNameColumn();

  state_.CodePage = encoding_menu_->Check(kStartEncodingItem);
  ApplyTreeFont();
}

QString MainWindow::SearchText() const {
  return searching_ ? search_words_ : search_box_->currentText();
}

SearchMode MainWindow::Mode() const {
  if (searching_) return search_mode_;
  return artist_radio_->isChecked()  ? SearchMode::kArtist
         : album_radio_->isChecked() ? SearchMode::kTitle
                                     : SearchMode::kNeither;
}

void MainWindow::SetStatusText(const QString& text) {
  status_label_->SetText(text);
}

void MainWindow::RepaintStatus() { status_label_->repaint(); }

void MainWindow::ShowWaitCursor() { setCursor(Qt::WaitCursor); }

void MainWindow::ShowArrowCursor() { setCursor(Qt::ArrowCursor); }

void MainWindow::SetStopButtonVisible(bool visible) {
  stop_button_->setVisible(visible);
  if (visible) stop_button_->raise();
}

void MainWindow::SetProgressPosition(int position) {
  progress_bar_->setValue(position);
}

void MainWindow::SetProgressMaximum(int maximum) {
  progress_bar_->setMaximum(maximum);
}

void MainWindow::ProcessOnePendingMessage() {
  QCoreApplication::processEvents();
}

void MainWindow::FitNameColumn() {
  name_column_width_ = tree_view_->width() - column_header_->sectionSize(1) -
                       column_header_->sectionSize(2) -
                       column_header_->sectionSize(3) - 16;
  column_header_->resizeSection(0, std::max(0, name_column_width_));
}

void MainWindow::ApplyTreeFont() {
  // From the window's font, which the tree has when it has none of its own:
  // a height of 0 is that height at once, as after a restart.
  QFont font = this->font();
  const QString face = ToWide(state_.Settings.Font);
  // An empty family would let the system pick any face, often a serif one.
  // Missing: not among the faces the options dialog offers.
  if (!face.isEmpty() && QFontDatabase::families().contains(face)) {
    font.setFamily(face);
  } else {
    font.setFamily(QApplication::font().family());
  }
  // The chosen face as it is drawn, not narrowed like the window's stand-in.
  font.setStretch(QFont::AnyStretch);
  // A negative height, as the handheld stored it, is a character height.
  // Widened first: the file may hold the lowest int, which has no positive
  // counterpart.
  const qint64 height = qAbs(qint64{state_.Settings.FontSize});
  if (height > 0) {
    font.setPixelSize(int(std::min<qint64>(height, INT_MAX)));
  }
  font.setBold(state_.Settings.Bold);
  tree_view_->setFont(font);
}

}  // namespace albumhound

#include "app/dialogs/comm_form.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/panel.h"

namespace albumhound {
namespace {

constexpr int kFormWidth = 240;
constexpr int kFormHeight = 240;

}  // namespace

CommForm::CommForm(PhoneBook& phone_book, DialUp& dial_up, QWidget* parent,
                   MessageFunction tell)
    : QDialog(parent), dial_up_(dial_up), tell_(std::move(tell)) {
  setObjectName(QStringLiteral("CommForm"));
  setWindowTitle(tr("Connection"));
  setFont(DialogFont(12));
  resize(kFormWidth, kFormHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = Named(new Panel(kPanelColour, this), "TopBand");
  top->setFixedHeight(28);
  entries_ = Named(new QListWidget(this), "Entries");
  entries_->setUniformItemSizes(true);
  auto* bottom = Named(new Panel(kBandColour, this), "ButtonBand");
  bottom->setFixedHeight(27);
  layout->addWidget(top);
  layout->addWidget(entries_, 1);
  layout->addWidget(bottom);

  auto* caption = new QLabel(tr("Select Connection:"), top->client());
  caption->setFont(DialogFont(14));
  Place(caption, 11, 3, 208, 16);
  LabelField(caption, entries_);
  auto* ok = Named(new QPushButton(tr("Ok"), bottom->client()), "Ok");
  Place(ok, 155, 1, kButtonWidth, 20);
  auto* cancel =
      Named(new QPushButton(tr("Cancel"), bottom->client()), "Cancel");
  Place(cancel, 11, 1, kButtonWidth, 20);

  entries_->addItems(phone_book.Entries());
  // A list that opens with the focus makes its first entry current; nothing
  // is to look picked before the user picks.
  ok->setFocus();

  connect(ok, &QPushButton::clicked, this, &CommForm::Dial);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CommForm::Run() {
  dial_up_started_ = false;
  running_ = true;
  exec();
  running_ = false;
  return dial_up_started_;
}

void CommForm::Cancel() {
  if (running_ || dialling_) reject();
}

void CommForm::reject() {
  // Also ends a wait further up the stack; that one then returns.
  cancel_.Cancel();
  QDialog::reject();
}

void CommForm::Dial() {
  // The wait lets input through; a second "Ok" must not dial again.
  if (dialling_) return;
  dialling_ = true;
  QString entry;
  if (entries_->currentRow() >= 0) {
    entry = entries_->currentItem()->text();
  } else if (entries_->count() > 0) {
    entry = entries_->item(0)->text();
  }
  cancel_.Reset();
  const WaitEnd end =
      RunAndWait(dial_up_, QString::fromUtf16(kDialUpProgram),
                 DialUpParameters(entry), this, tell_, &cancel_);
  dialling_ = false;
  // A cancel while the outcome was being told still means no retry; the
  // dialog has closed already then.
  if (cancel_.IsCancelled()) return;
  dial_up_started_ = end == WaitEnd::kEnded;
  accept();
}

CommFormOpener::CommFormOpener(PhoneBook& phone_book, DialUp& dial_up,
                               QWidget* parent, MessageFunction tell)
    : phone_book_(phone_book),
      dial_up_(dial_up),
      parent_(parent),
      tell_(std::move(tell)) {}

bool CommFormOpener::Run() {
  dial_up_started_ = false;
  CommForm form(phone_book_, dial_up_, parent_, tell_);
  open_ = &form;
  dial_up_started_ = form.Run();
  open_ = nullptr;
  return dial_up_started_;
}

void CommFormOpener::Cancel() {
  if (open_ != nullptr) open_->Cancel();
}

}  // namespace albumhound

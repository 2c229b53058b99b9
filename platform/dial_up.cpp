#include "platform/dial_up.h"

#include <QProcess>

#include "platform/phone_book.h"

namespace albumhound {
namespace {

QString Nmcli() { return QStringLiteral("nmcli"); }

QStringList ConnectionArguments(const char* command, const QString& entry) {
  return {QStringLiteral("connection"), QString::fromLatin1(command),
          QStringLiteral("id"), entry};
}

// The exit code of a finished step; a crash is a failure.
int ExitCodeOf(const QProcess& process) {
  if (process.exitStatus() == QProcess::CrashExit) return 1;
  return process.exitCode();
}

// A process object may not be deleted from inside its own signal.
void Dispose(std::unique_ptr<QProcess> process) {
  if (process != nullptr) process.release()->deleteLater();
}

}  // namespace

QString DialUpParameters(const QString& entry) {
  return QStringLiteral("-e\"") + entry + QStringLiteral("\" -m -p");
}

std::optional<QString> DialUpEntry(const QString& parameters) {
  const QString opening = QStringLiteral("-e\"");
  if (!parameters.startsWith(opening)) return std::nullopt;
  const qsizetype closing = parameters.lastIndexOf(u'"');
  if (closing < opening.size()) return std::nullopt;
  return parameters.mid(opening.size(), closing - opening.size());
}

NmcliDialUp::NmcliDialUp() = default;

NmcliDialUp::~NmcliDialUp() { Abandon(); }

bool NmcliDialUp::Start(const QString& program, const QString& parameters,
                        const QString& folder) {
  Q_UNUSED(folder);  // nmcli needs no working folder of the device's kind
  if (program.compare(QString::fromUtf16(kDialUpProgram),
                      Qt::CaseInsensitive) != 0) {
    return false;
  }
  const std::optional<QString> entry = DialUpEntry(parameters);
  if (!entry.has_value()) return false;

  Abandon();
  entry_ = *entry;
  // A connection that is up already is the user's: asked first, so that it
  // is neither dialled again nor ever taken down by this program.
  if (!RunStep({QStringLiteral("-t"), QStringLiteral("-f"),
                QStringLiteral("NAME"), QStringLiteral("connection"),
                QStringLiteral("show"), QStringLiteral("--active")},
               /*read_output=*/true, &NmcliDialUp::ActiveListed)) {
    exit_code_ = 0;
    return false;
  }
  return true;
}

bool NmcliDialUp::RunStep(const QStringList& arguments, bool read_output,
                          void (NmcliDialUp::*done)()) {
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(read_output ? QProcess::ForwardedErrorChannel
                                             : QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start(Nmcli(), arguments);
  if (!process->waitForStarted()) return false;
  process_ = std::move(process);
  exit_code_ = kStillActive;
  connect(process_.get(), &QProcess::finished, this, done);
  return true;
}

void NmcliDialUp::ActiveListed() {
  const int listed = ExitCodeOf(*process_);
  const QStringList active = ParseTerseNames(process_->readAllStandardOutput());
  Dispose(std::move(process_));
  if (listed != 0) return Finish(listed);
  if (active.contains(entry_)) return Finish(0);
  if (!RunStep(ConnectionArguments("up", entry_), /*read_output=*/false,
               &NmcliDialUp::UpEnded)) {
    Finish(1);
  }
}

void NmcliDialUp::UpEnded() {
  const int code = ExitCodeOf(*process_);
  Dispose(std::move(process_));
  if (code == 0 && !started_.contains(entry_)) started_.append(entry_);
  Finish(code);
}

void NmcliDialUp::Finish(int exit_code) {
  exit_code_ = exit_code;
  emit Ended();
}

int NmcliDialUp::ExitCode() const { return exit_code_; }

void NmcliDialUp::Abandon() {
  if (process_ == nullptr) return;
  // Killed rather than left running: a `up` let go might still succeed
  // unseen. NetworkManager may finish what it was already asked; that
  // connection is then not this program's to take down.
  process_->disconnect(this);
  process_->kill();
  process_->waitForFinished(1000);
  process_.reset();
  exit_code_ = 1;
}

void NmcliDialUp::HangUp() {
  for (const QString& entry : started_) {
    QProcess::startDetached(Nmcli(), ConnectionArguments("down", entry));
  }
  started_.clear();
}

}  // namespace albumhound

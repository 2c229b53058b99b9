#include "platform/dial_up.h"

#include <QProcess>

namespace albumhound {
namespace {

QString Nmcli() { return QStringLiteral("nmcli"); }

QStringList ConnectionArguments(const char* command, const QString& entry) {
  return {QStringLiteral("connection"), QString::fromLatin1(command),
          QStringLiteral("id"), entry};
}

// A dial still running goes on by itself, as the device's dial-up program
// would; its process object goes once it has ended.
void LetGo(std::unique_ptr<QProcess> process) {
  if (process == nullptr) return;
  if (process->state() == QProcess::NotRunning) return;
  QProcess* running = process.release();
  QObject::connect(running, &QProcess::finished, running,
                   &QObject::deleteLater);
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

NmcliDialUp::~NmcliDialUp() {
  if (process_ != nullptr) process_->disconnect(this);
  LetGo(std::move(process_));
}

bool NmcliDialUp::Start(const QString& program, const QString& parameters,
                        const QString& folder) {
  Q_UNUSED(folder);  // nmcli needs no working folder of the device's kind
  if (program.compare(QString::fromUtf16(kDialUpProgram),
                      Qt::CaseInsensitive) != 0) {
    return false;
  }
  const std::optional<QString> entry = DialUpEntry(parameters);
  if (!entry.has_value()) return false;

  if (process_ != nullptr) process_->disconnect(this);
  LetGo(std::move(process_));
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start(Nmcli(), ConnectionArguments("up", *entry));
  if (!process->waitForStarted()) return false;
  process_ = std::move(process);
  connect(process_.get(), &QProcess::finished, this, &DialUp::Ended);
  if (!started_.contains(*entry)) started_.append(*entry);
  return true;
}

int NmcliDialUp::ExitCode() const {
  if (process_ == nullptr) return 0;
  if (process_->state() != QProcess::NotRunning) return kStillActive;
  if (process_->exitStatus() == QProcess::CrashExit) return 1;
  return process_->exitCode();
}

void NmcliDialUp::HangUp() {
  for (const QString& entry : started_) {
    QProcess::startDetached(Nmcli(), ConnectionArguments("down", entry));
  }
  started_.clear();
}

}  // namespace albumhound

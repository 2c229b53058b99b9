/*
 * Asks nmcli for its connection names and turns the output into a list. Entries runs the program
 * and blocks until it ends or times out; ParseTerseNames then works on the bytes alone.
 */
#include "platform/phone_book.h"

#include <QProcess>

#include "common/code_page.h"

namespace albumhound {

QStringList ParseTerseNames(const QByteArray& output) {
  QStringList names;
  QByteArray name;
  bool escaped = false;
  for (const char c : output) {
    // The byte after a backslash is kept as it is, so Home\:2 becomes Home:2.
    if (escaped) {
      name.append(c);
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '\n') {
      names.append(ToWide(name));
      name.clear();
    } else {
      name.append(c);
    }
  }
  // The last line may lack its line break.
  if (!name.isEmpty()) names.append(ToWide(name));
  return names;
}

QStringList NmcliPhoneBook::Entries() {
  QProcess nmcli;
  // Error messages stay out of the output that is parsed as names.
  nmcli.setProcessChannelMode(QProcess::SeparateChannels);
  nmcli.setStandardInputFile(QProcess::nullDevice());
  nmcli.start(
      QStringLiteral("nmcli"),
      {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME"),
       QStringLiteral("connection"), QStringLiteral("show")});
  if (!nmcli.waitForStarted(timeout_ms_)) return {};
  if (!nmcli.waitForFinished(timeout_ms_)) {
    nmcli.kill();
    // Gives the killed process time to end before `nmcli` is destroyed.
    nmcli.waitForFinished(1000);
    return {};
  }
  if (nmcli.exitStatus() != QProcess::NormalExit || nmcli.exitCode() != 0) {
    return {};
  }
  return ParseTerseNames(nmcli.readAllStandardOutput());
}

}  // namespace albumhound

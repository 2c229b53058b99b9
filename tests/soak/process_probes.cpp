#include "soak/process_probes.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#if defined(__SANITIZE_ADDRESS__)
// The heap the program holds, without the sanitizer's own bookkeeping.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace albumhound::soak {

// Resident memory in KiB.
qint64 ResidentKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1
             ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024)
             : 0;
}

// What the memory check compares, in KiB. Under ASan the resident size
// keeps growing by the sanitizer's own records of every allocation's stack
// and its free lists, so there it is the live heap; else the resident size.
qint64 MeasuredKiB() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return ResidentKiB();
#endif
}

const char* const kMeasured =
#if defined(__SANITIZE_ADDRESS__)
    "live heap";
#else
    "resident";
#endif

int ThreadCount() {
  return int(QDir(QStringLiteral("/proc/self/task"))
                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                 .size());
}

// The processes whose parent is this one.
QList<int> Children() {
  QList<int> out;
  const QByteArray me = QByteArray::number(getpid());
  for (const QString& entry :
       QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks.
    const QList<QByteArray> rest =
        text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (rest.size() > 1 && rest[1] == me) out.append(pid);
  }
  return out;
}

// TCP connections (not listening, not closed) with an end on one of `ports`.
int OpenConnections(const QSet<int>& ports) {
  int count = 0;
  QFile tcp(QStringLiteral("/proc/net/tcp"));
  if (!tcp.open(QIODevice::ReadOnly)) return 0;
  tcp.readLine();  // the heading
  while (!tcp.atEnd()) {
    const QList<QByteArray> f = tcp.readLine().simplified().split(' ');
    if (f.size() < 4) continue;
    const int local = f[1].mid(f[1].indexOf(':') + 1).toInt(nullptr, 16);
    const int remote = f[2].mid(f[2].indexOf(':') + 1).toInt(nullptr, 16);
    const int state = f[3].toInt(nullptr, 16);
    // 0x0A listening, 0x06 TIME_WAIT and 0x07 closed hold no open end.
    if (state == 0x0A || state == 0x06 || state == 0x07) continue;
    if (ports.contains(local) || ports.contains(remote)) ++count;
  }
  return count;
}

}  // namespace albumhound::soak

#ifndef ALBUMHOUND_TESTS_SOAK_PROCESS_PROBES_H_
#define ALBUMHOUND_TESTS_SOAK_PROCESS_PROBES_H_

#include <QList>
#include <QSet>
#include <QtGlobal>

namespace albumhound::soak {

// What /proc tells of this process.

qint64 ResidentKiB();

// What the memory check compares, in KiB: under ASan the live heap, else
// the resident size. kMeasured names it.
qint64 MeasuredKiB();
extern const char* const kMeasured;

int ThreadCount();

// The processes whose parent is this one.
QList<int> Children();

// TCP connections (not listening, not closed) with an end on one of `ports`.
int OpenConnections(const QSet<int>& ports);

}  // namespace albumhound::soak

#endif  // ALBUMHOUND_TESTS_SOAK_PROCESS_PROBES_H_

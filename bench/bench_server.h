#ifndef ALBUMHOUND_BENCH_BENCH_SERVER_H_
#define ALBUMHOUND_BENCH_BENCH_SERVER_H_

#include <QCoreApplication>
#include <QString>

namespace albumhound::bench {

// The fetcher sleeps in a Qt event loop; that needs the application object.
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "albumhound_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

}  // namespace albumhound::bench

#endif  // ALBUMHOUND_BENCH_BENCH_SERVER_H_

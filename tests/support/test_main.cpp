#include <gtest/gtest.h>

#include <QCoreApplication>

// Tests run with a Qt application object so that event loops, threads and
// processes work as in the program.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

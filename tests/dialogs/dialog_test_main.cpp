#include <gtest/gtest.h>

#include <QApplication>

// Dialogs need a widget application; without a display they are drawn
// offscreen.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Albumhound under test");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

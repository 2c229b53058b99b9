#include <gtest/gtest.h>

#include <QApplication>

#include "app/view/tree_images.h"

// Widget tests need a QApplication; without a display they draw offscreen.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  // Message boxes take it as their title; tests can tell it from a default.
  QApplication::setApplicationDisplayName("Albumhound under test");
  albumhound::InitViewResources();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

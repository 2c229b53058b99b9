#include <QApplication>

#include "app/placeholder_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  albumhound::PlaceholderWindow window;
  window.show();
  return app.exec();
}

#include <QApplication>

#include "app/single_instance.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Albumhound"));
  return albumhound::RunProgram(
      albumhound::DefaultPlatform(),
      albumhound::SingleInstance::DefaultSocketPath());
}

#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

// Outside any namespace, as Qt's resource macro requires. The translations
// live in a static library, so their initializer runs only when called.
static void InitTranslationResources() {
  Q_INIT_RESOURCE(albumhound_language_translations);
}

namespace albumhound {

ProgramLanguage::ProgramLanguage(const QLocale& locale) {
  InitTranslationResources();
  if (!program_.load(locale, QStringLiteral("albumhound"), QStringLiteral("_"),
                     QStringLiteral(":/translations"))) {
    return;
  }
  program_installed_ = QCoreApplication::installTranslator(&program_);
  // Qt's buttons in the language the program's texts came in, not in the
  // next one the locale lists.
  const QLocale found(program_.language());
  if (qt_.load(found, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qt_installed_ = QCoreApplication::installTranslator(&qt_);
  }
}

ProgramLanguage::~ProgramLanguage() {
  if (qt_installed_) QCoreApplication::removeTranslator(&qt_);
  if (program_installed_) QCoreApplication::removeTranslator(&program_);
}

QString ProgramLanguage::Language() const {
  return program_installed_ ? program_.language() : QString();
}

}  // namespace albumhound

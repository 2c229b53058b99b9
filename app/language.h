#ifndef ALBUMHOUND_APP_LANGUAGE_H_
#define ALBUMHOUND_APP_LANGUAGE_H_

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace albumhound {

// The window's language, for as long as this object lives. The texts are
// written in English; a language the program has a translation for
// (compiled in under :/translations) replaces them, together with Qt's own
// translation of its standard buttons and dialogs where the system has one.
// Any other language stays wholly English, Qt's texts too, so that a window
// never mixes two languages the program did not choose.
//
// `locale` is QLocale() in the program: the default set by
// QLocale::setDefault, else the system's (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG). Needs a QCoreApplication.
class ProgramLanguage {
 public:
  explicit ProgramLanguage(const QLocale& locale = QLocale());
  ~ProgramLanguage();
  ProgramLanguage(const ProgramLanguage&) = delete;
  ProgramLanguage& operator=(const ProgramLanguage&) = delete;

  // The translation in use, as "ru_RU"; empty while the texts are English.
  QString Language() const;

 private:
  QTranslator program_;
  QTranslator qt_;
  bool program_installed_ = false;
  bool qt_installed_ = false;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_LANGUAGE_H_

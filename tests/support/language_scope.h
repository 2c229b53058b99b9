#ifndef ALBUMHOUND_TESTS_SUPPORT_LANGUAGE_SCOPE_H_
#define ALBUMHOUND_TESTS_SUPPORT_LANGUAGE_SCOPE_H_

#include <QLocale>
#include <QString>
#include <optional>

#include "app/language.h"

namespace albumhound::testing {

// The window's language while this lives, as the program's main() sets it up
// under the locale `name` ("ru_RU"): the default locale, then the
// translations it asks for. Windows and dialogs take their texts when they
// are built, so build them inside the scope.
class LanguageScope {
 public:
  explicit LanguageScope(const char* name) : saved_(QLocale()) {
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    language_.emplace();
  }
  ~LanguageScope() {
    language_.reset();
    QLocale::setDefault(saved_);
  }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

  const ProgramLanguage& Language() const { return *language_; }

 private:
  QLocale saved_;
  std::optional<ProgramLanguage> language_;
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_LANGUAGE_SCOPE_H_

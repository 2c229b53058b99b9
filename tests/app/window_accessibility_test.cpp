// What assistive technology is told about the window's and the dialogs'
// controls: each one that takes the focus has a name, and a field is named
// by the label beside it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>

#include "app/dialogs/comm_form.h"
#include "app/dialogs/info_form.h"
#include "app/dialogs/option_form.h"
#include "support/window_fixture.h"

namespace albumhound::testing {
namespace {

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// Every control of `top`'s own window that can take the focus has a name.
// The number of controls looked at.
int ExpectNamedControls(QWidget* top) {
  int controls = 0;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // Menus, popups and the file dialog are windows of their own.
    if (w->window() != top || w->focusPolicy() == Qt::NoFocus) continue;
    // A focus proxy's owner is the control that is named.
    if (w->focusProxy() != nullptr) continue;
    ++controls;
    EXPECT_FALSE(AccessibleName(w).trimmed().isEmpty())
        << top->objectName().toStdString() << ": "
        << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
  return controls;
}

class TwoEntryPhoneBook final : public PhoneBook {
 public:
  QStringList Entries() override {
    return {QStringLiteral("Office"), QStringLiteral("Home")};
  }
};

class AccessibilityTest : public WindowTest {};

TEST_F(AccessibilityTest, EveryControlOfTheWindowHasAName) {
  MainWindow& w = Window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_GE(ExpectNamedControls(&w), 12);
}

TEST_F(AccessibilityTest, SearchBoxIsNamedByItsPurposeNotItsText) {
  auto* box = Find<QComboBox>("SearchBox");
  const QString empty_name = AccessibleName(box);
  EXPECT_FALSE(empty_name.isEmpty());
  box->setEditText(QStringLiteral("pink floyd"));
  EXPECT_EQ(AccessibleName(box), empty_name);
  // The words are its value.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("pink floyd"));
}

TEST_F(AccessibilityTest, EveryControlOfTheDialogsHasAName) {
  Settings settings;
  TwoEntryPhoneBook phone_book;
  std::unique_ptr<QDialog> dialogs[] = {
      std::make_unique<OptionForm>(settings, nullptr),
      std::make_unique<InfoForm>(),
      std::make_unique<CommForm>(phone_book, counting_dial_up_)};
  for (const auto& dialog : dialogs) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_GT(ExpectNamedControls(dialog.get()), 0)
        << dialog->objectName().toStdString();
  }
}

// Each edit field of the options dialog and the connection list has its
// label linked to it and is named after it, without the colon.
TEST_F(AccessibilityTest, FieldsAreNamedByTheirLabels) {
  Settings settings;
  TwoEntryPhoneBook phone_book;
  std::unique_ptr<QDialog> dialogs[] = {
      std::make_unique<OptionForm>(settings, nullptr),
      std::make_unique<CommForm>(phone_book, counting_dial_up_)};
  int linked = 0;
  for (const auto& dialog : dialogs) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      QWidget* field = label->buddy();
      if (field == nullptr) continue;
      ++linked;
      QString caption = label->text();
      while (caption.endsWith(u':')) caption.chop(1);
      EXPECT_EQ(AccessibleName(field), caption.trimmed())
          << field->objectName().toStdString();
    }
  }
  // Proxy, port, user, password, exceptions, album limit; the entry list.
  EXPECT_EQ(linked, 7);
  // And every option field is among them.
  for (QWidget* field : dialogs[0]->findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(field) &&
        !qobject_cast<QPlainTextEdit*>(field)) {
      continue;
    }
    if (field->parentWidget() != nullptr &&
        qobject_cast<QComboBox*>(field->parentWidget())) {
      continue;
    }
    EXPECT_FALSE(AccessibleName(field).isEmpty())
        << field->objectName().toStdString();
  }
}

}  // namespace
}  // namespace albumhound::testing

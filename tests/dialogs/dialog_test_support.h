#ifndef ALBUMHOUND_TESTS_DIALOGS_DIALOG_TEST_SUPPORT_H_
#define ALBUMHOUND_TESTS_DIALOGS_DIALOG_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace albumhound::testing {

// The child of `parent` named `name`; fails the test when there is none.
template <typename Widget>
Widget* Child(const QObject* parent, const char* name) {
  Widget* child = parent->findChild<Widget*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << "no child " << name;
  return child;
}

// The label of `parent` showing `text`.
inline QLabel* LabelWithText(const QObject* parent, const QString& text) {
  for (QLabel* label : parent->findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  ADD_FAILURE() << "no label " << text.toStdString();
  return nullptr;
}

// Runs `step` once the next modal dialog is up (within 10 s), so that a
// test can work a dialog that blocks in exec().
inline void WhenModal(std::function<void(QWidget*)> step) {
  auto* timer = new QTimer;
  auto deadline = std::make_shared<QDeadlineTimer>(10000);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, step] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && !deadline->hasExpired()) return;
    timer->stop();
    timer->deleteLater();
    if (modal == nullptr) {
      ADD_FAILURE() << "no modal dialog came up";
      return;
    }
    step(modal);
  });
  timer->start();
}

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_DIALOGS_DIALOG_TEST_SUPPORT_H_

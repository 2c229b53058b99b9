#ifndef ALBUMHOUND_TESTS_SUPPORT_FILES_H_
#define ALBUMHOUND_TESTS_SUPPORT_FILES_H_

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace albumhound::testing {

// The whole file; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the file hold exactly `content`; fails the test when it cannot.
inline void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(content), content.size());
}

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_FILES_H_

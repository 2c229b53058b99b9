/*
 * Checks which paths a catalogue may be saved to, judged by what is already there. Each
 * parameterized case makes one kind of target in a temporary folder, asks CheckSaveTarget about
 * it, and then makes sure that asking did not change the target. Regular files and paths where
 * nothing exists pass; other kinds are refused with a reason that names the kind.
 */
#include "platform/save_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "support/case_name.h"
#include "support/save_targets.h"

namespace albumhound {
namespace {

using testing::TargetKind;

struct TargetCase {
  const char* name;
  TargetKind kind;
  const char* reason;  // nullptr: may be saved over
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class SaveTargetTest : public ::testing::TestWithParam<TargetCase> {};

// Links are judged by what they lead to: one to a pipe is refused with the pipe's reason, one to a
// regular file passes.
TEST_P(SaveTargetTest, OnlyRegularFilesMayBeReplaced) {
  const TargetCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("target"));
  ASSERT_TRUE(testing::MakeTarget(path, c.kind));
  // Filled beforehand to show that an accepted target leaves the caller's string alone, not even
  // clearing it.
  QString reason = QStringLiteral("untouched");
  EXPECT_EQ(CheckSaveTarget(path, &reason), c.reason == nullptr);
  EXPECT_EQ(reason, c.reason == nullptr ? QStringLiteral("untouched")
                                        : QString::fromUtf8(c.reason));
  // The check must only look: a pipe, link or file has to be the same kind of thing afterwards.
  EXPECT_TRUE(testing::IsStillTarget(path, c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveTargetTest,
    ::testing::Values(TargetCase{"Fifo", TargetKind::kFifo,
                                 "not a regular file (a named pipe)"},
                      TargetCase{"Folder", TargetKind::kFolder,
                                 "not a regular file (a folder)"},
                      TargetCase{"Socket", TargetKind::kSocket,
                                 "not a regular file (a socket)"},
                      TargetCase{"LinkToFifo", TargetKind::kLinkToFifo,
                                 "not a regular file (a named pipe)"},
                      TargetCase{"RegularFile", TargetKind::kRegularFile,
                                 nullptr},
                      TargetCase{"LinkToRegularFile",
                                 TargetKind::kLinkToRegularFile, nullptr}),
    testing::CaseName());

TEST(SaveTargetTest, DeviceIsRefused) {
  // Only looked at: nothing is written to the device.
  QString reason;
  EXPECT_FALSE(CheckSaveTarget(QStringLiteral("/dev/null"), &reason));
  EXPECT_EQ(reason, QStringLiteral("not a regular file (a device)"));
}

TEST(SaveTargetTest, WhatIsNotThereMayBeCreated) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString dangling = dir.filePath(QStringLiteral("dangling"));
  // The link's target is relative to the temporary folder, where no such file exists, so the link
  // itself is there but leads nowhere.
  ASSERT_EQ(::symlink("no-such-file", QFile::encodeName(dangling).constData()),
            0);
  // A missing folder and an empty path pass as well. The answer means that nothing would be
  // replaced, not that a save there would succeed.
  for (const QString& path :
       {dir.filePath(QStringLiteral("new.cqm")), dangling,
        dir.filePath(QStringLiteral("no/such/folder/x.cqm")), QString()}) {
    QString reason;
    EXPECT_TRUE(CheckSaveTarget(path, &reason)) << path.toStdString();
    EXPECT_TRUE(reason.isEmpty());
  }
}

}  // namespace
}  // namespace albumhound

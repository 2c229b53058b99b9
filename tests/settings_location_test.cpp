#include "platform/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/qt_printers.h"

namespace albumhound {
namespace {

// Gives each test a home and a configuration folder of its own.
class SettingsLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    home_ = scratch_.filePath("home");
    config_ = scratch_.filePath("config");
    program_ = scratch_.filePath("program");
    ASSERT_TRUE(QDir().mkpath(home_));
    ASSERT_TRUE(QDir().mkpath(program_));
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
  }
  void TearDown() override {
    Restore("HOME", old_home_);
    Restore("XDG_CONFIG_HOME", old_config_);
  }

  static void Restore(const char* name, const QByteArray& value) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }

  static int Mode(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 07777;
  }

  QByteArray old_home_ =
      qEnvironmentVariableIsSet("HOME") ? qgetenv("HOME") : QByteArray();
  QByteArray old_config_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME")
                               ? qgetenv("XDG_CONFIG_HOME")
                               : QByteArray();
  QTemporaryDir scratch_;
  QString home_;
  QString config_;
  QString program_;
};

TEST_F(SettingsLocationTest, WritableProgramFolderKeepsEverythingBesideIt) {
  EXPECT_EQ(SettingsFilePathFor(program_), program_ + "/Albumhound.ini");
  EXPECT_EQ(CatalogueStartFolderFor(program_), program_);
  const FileLocations places = FileLocationsFor(program_);
  EXPECT_EQ(places.settings_path, program_ + "/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, program_);
  EXPECT_EQ(places.temp_folder, program_);
  // The key is the user's, not the copy's.
  EXPECT_EQ(places.key_folder, config_ + "/albumhound");
  EXPECT_FALSE(QFileInfo::exists(config_));
}

TEST_F(SettingsLocationTest, MissingProgramFolderUsesTheConfigFolder) {
  const QString gone = scratch_.filePath("gone");
  EXPECT_EQ(SettingsFilePathFor(gone), config_ + "/albumhound/Albumhound.ini");
  EXPECT_TRUE(QFileInfo(config_ + "/albumhound").isDir());
  EXPECT_EQ(Mode(config_ + "/albumhound"), 0700);
  EXPECT_EQ(CatalogueStartFolderFor(gone), home_);
  const FileLocations places = FileLocationsFor(gone);
  EXPECT_EQ(places.settings_path, config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, home_);
  EXPECT_EQ(places.key_folder, config_ + "/albumhound");
}

TEST_F(SettingsLocationTest, ConfigHomeIsTakenWithoutItsTrailingSlash) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_ + "/"));
  EXPECT_EQ(UserConfigFolder(), config_ + "/albumhound");
  EXPECT_EQ(FileLocationsFor(program_).key_folder, config_ + "/albumhound");
}

TEST_F(SettingsLocationTest, ProgramFolderThatIsAFileIsNotWritten) {
  const QString file = scratch_.filePath("not_a_folder");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_FALSE(FolderIsWritable(file));
  EXPECT_EQ(SettingsFilePathFor(file), config_ + "/albumhound/Albumhound.ini");
}

TEST_F(SettingsLocationTest, ReadOnlyProgramFolderUsesTheConfigFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  ASSERT_EQ(::chmod(QFile::encodeName(program_).constData(), 0555), 0);
  EXPECT_FALSE(FolderIsWritable(program_));
  EXPECT_EQ(SettingsFilePathFor(program_),
            config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(CatalogueStartFolderFor(program_), home_);
  ::chmod(QFile::encodeName(program_).constData(), 0755);
}

TEST_F(SettingsLocationTest, ExistingConfigFolderIsLeftAsItIs) {
  ASSERT_TRUE(QDir().mkpath(config_ + "/albumhound"));
  ASSERT_EQ(
      ::chmod(QFile::encodeName(config_ + "/albumhound").constData(), 0750), 0);
  EXPECT_EQ(SettingsFilePathFor(scratch_.filePath("gone")),
            config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(Mode(config_ + "/albumhound"), 0750);
}

TEST_F(SettingsLocationTest, WithoutAUsableConfigHomeTheHomeConfigIsUsed) {
  for (const QByteArray& value :
       {QByteArray(), QByteArray(""), QByteArray("relative/config")}) {
    if (value.isNull()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", value);
    }
    EXPECT_EQ(UserConfigFolder(), home_ + "/.config/albumhound")
        << value.data();
    EXPECT_EQ(FileLocationsFor(program_).key_folder,
              home_ + "/.config/albumhound")
        << value.data();
    EXPECT_EQ(SettingsFilePathFor(scratch_.filePath("gone")),
              home_ + "/.config/albumhound/Albumhound.ini");
    EXPECT_TRUE(QFileInfo(home_ + "/.config/albumhound").isDir());
  }
}

TEST_F(SettingsLocationTest, RunningProgramInAWritableFolderKeepsItsFile) {
  // The tests run from the build folder, which is writable.
  const QString here = QCoreApplication::applicationDirPath();
  ASSERT_TRUE(FolderIsWritable(here));
  const FileLocations places = ProgramFileLocations();
  EXPECT_EQ(places.settings_path, here + "/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, here);
  EXPECT_EQ(places.temp_folder, here);
}

}  // namespace
}  // namespace albumhound

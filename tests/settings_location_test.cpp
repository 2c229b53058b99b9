/*
 * Checks which paths are chosen for the settings, catalogue, temporary files, key and socket, and
 * which folders come into being on the way. The fixture points HOME and the XDG variables at names
 * under a temporary folder, and the tests compare the returned paths with those names. The
 * environment belongs to the whole process, so each variable must be set before the call that
 * reads it and put back after the test. The last suite runs on the same fixture and changes the
 * variables once more for each of its rows.
 */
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
  // Makes the home and program folders but not config_, so that a test can tell whether the code
  // under test made it. XDG_RUNTIME_DIR keeps its outer value here.
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    home_ = scratch_.filePath("home");
    config_ = scratch_.filePath("config");
    program_ = scratch_.filePath("program");
    ASSERT_TRUE(QDir().mkpath(home_));
    ASSERT_TRUE(QDir().mkpath(program_));
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
    qunsetenv("XDG_CACHE_HOME");
  }
  void TearDown() override {
    Restore("HOME", old_home_);
    Restore("XDG_CONFIG_HOME", old_config_);
    Restore("XDG_CACHE_HOME", old_cache_);
    Restore("XDG_RUNTIME_DIR", old_runtime_);
  }

  // A null value means the variable was not set, so it is removed; an empty but set one comes back
  // as empty.
  static void Restore(const char* name, const QByteArray& value) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }

  // Makes the copy in `folder` portable.
  static void PutSettingsFileIn(const QString& folder) {
    // Opening for writing creates an empty file, and its presence alone makes the copy portable. A
    // failed assertion here leaves only this helper, not the calling test.
    QFile file(folder + "/Albumhound.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  static QByteArray Saved(const char* name) {
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
  }

  // The mask drops the file type bits: a folder with st_mode 040700 gives 0700. A failed stat
  // gives -1, which equals no expected mode.
  static int Mode(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 07777;
  }

  // These initializers run while the fixture is constructed, before SetUp changes the variables,
  // so they hold the outer values that TearDown needs.
  QByteArray old_home_ = Saved("HOME");
  QByteArray old_config_ = Saved("XDG_CONFIG_HOME");
  QByteArray old_cache_ = Saved("XDG_CACHE_HOME");
  QByteArray old_runtime_ = Saved("XDG_RUNTIME_DIR");
  QTemporaryDir scratch_;
  QString home_;
  QString config_;
  QString program_;
};

TEST_F(SettingsLocationTest, APortableCopyKeepsEverythingBesideIt) {
  PutSettingsFileIn(program_);
  EXPECT_TRUE(IsPortableCopy(program_));
  EXPECT_EQ(SettingsFilePathFor(program_), program_ + "/Albumhound.ini");
  EXPECT_EQ(CatalogueStartFolderFor(program_), program_);
  const FileLocations places = FileLocationsFor(program_);
  EXPECT_EQ(places.settings_path, program_ + "/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, program_);
  EXPECT_EQ(places.temp_folder, program_);
  // The key is the user's, not the copy's.
  EXPECT_EQ(places.key_folder, config_ + "/albumhound");
  // Asking for the locations must create nothing here, although the key folder named above lies
  // under config_.
  EXPECT_FALSE(QFileInfo::exists(config_));
  EXPECT_FALSE(QFileInfo::exists(home_ + "/.cache"));
}

TEST_F(SettingsLocationTest, MissingProgramFolderUsesTheConfigFolder) {
  const QString gone = scratch_.filePath("gone");
  EXPECT_EQ(SettingsFilePathFor(gone), config_ + "/albumhound/Albumhound.ini");
  // config_ did not exist before, so the call for the settings path made this folder itself.
  EXPECT_TRUE(QFileInfo(config_ + "/albumhound").isDir());
  EXPECT_EQ(Mode(config_ + "/albumhound"), 0700);
  EXPECT_EQ(CatalogueStartFolderFor(gone), home_);
  const FileLocations places = FileLocationsFor(gone);
  EXPECT_EQ(places.settings_path, config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, home_);
  EXPECT_EQ(places.key_folder, config_ + "/albumhound");
}

TEST_F(SettingsLocationTest, ConfigHomeIsTakenWithoutItsTrailingSlash) {
  // The paths are compared as text, so a slash kept from the variable would show up as
  // "config//albumhound" and fail.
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

TEST_F(SettingsLocationTest, AFolderAtTheSettingsNameMakesNoPortableCopy) {
  // The name exists but as a folder, so a check for mere existence would wrongly report a portable
  // copy.
  ASSERT_TRUE(QDir().mkdir(program_ + "/Albumhound.ini"));
  EXPECT_FALSE(IsPortableCopy(program_));
  EXPECT_EQ(SettingsFilePathFor(program_),
            config_ + "/albumhound/Albumhound.ini");
}

TEST_F(SettingsLocationTest, ReadOnlyProgramFolderUsesTheConfigFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  // 0555 lets the folder be read and entered but not written.
  ASSERT_EQ(::chmod(QFile::encodeName(program_).constData(), 0555), 0);
  // The checks from here on are EXPECT, so a failure still reaches the chmod that gives write
  // permission back.
  EXPECT_FALSE(FolderIsWritable(program_));
  EXPECT_EQ(SettingsFilePathFor(program_),
            config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(CatalogueStartFolderFor(program_), home_);
  ::chmod(QFile::encodeName(program_).constData(), 0755);
}

TEST_F(SettingsLocationTest, ExistingConfigFolderIsLeftAsItIs) {
  ASSERT_TRUE(QDir().mkpath(config_ + "/albumhound"));
  // The mode is set outright because the one mkpath gives depends on the umask. 0750 differs from
  // the 0700 of a newly made folder, so a reset would be seen.
  ASSERT_EQ(
      ::chmod(QFile::encodeName(config_ + "/albumhound").constData(), 0750), 0);
  EXPECT_EQ(SettingsFilePathFor(scratch_.filePath("gone")),
            config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(Mode(config_ + "/albumhound"), 0750);
}

TEST_F(SettingsLocationTest, WithoutAUsableConfigHomeTheHomeConfigIsUsed) {
  for (const QByteArray& value :
       {QByteArray(), QByteArray(""), QByteArray("relative/config")}) {
    // The null entry stands for an unset variable, the second for one set to nothing, the third
    // for a path that is not absolute.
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
    // Only the first round can show that the folder gets made; later rounds find it in place.
    EXPECT_TRUE(QFileInfo(home_ + "/.config/albumhound").isDir());
  }
}

TEST_F(SettingsLocationTest, RunningProgramFollowsItsOwnFolder) {
  // The tests run from the build folder, which holds no settings file: a
  // folder that can be written is no portable copy by that alone.
  const QString here = QCoreApplication::applicationDirPath();
  ASSERT_TRUE(FolderIsWritable(here));
  ASSERT_FALSE(QFileInfo::exists(here + "/Albumhound.ini"));
  const FileLocations places = ProgramFileLocations();
  EXPECT_EQ(places.settings_path, config_ + "/albumhound/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, home_);
  EXPECT_EQ(places.temp_folder, home_ + "/.cache/albumhound");
}

// Where each file goes, by whether a settings file lies beside the program
// and whether the XDG variables are set.
struct PlacesCase {
  const char* name;
  bool portable;
  bool xdg_set;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in place of its raw
// bytes.
void PrintTo(const PlacesCase& row, std::ostream* out) { *out << row.name; }

class FileLocationsTest : public SettingsLocationTest,
                          public ::testing::WithParamInterface<PlacesCase> {};

TEST_P(FileLocationsTest, FilesGoWhereTheCopySays) {
  const PlacesCase& row = GetParam();
  const QString runtime = scratch_.filePath("run");
  // SetUp has already set XDG_CONFIG_HOME, so this branch adds only the other two. The runtime
  // folder is made beforehand, the cache folder is not, so its making can be checked.
  if (row.xdg_set) {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch_.filePath("cache")));
    ASSERT_TRUE(QDir().mkdir(runtime));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  } else {
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
  }
  // Must come before the locations are asked for, since the file decides which set is returned.
  if (row.portable) PutSettingsFileIn(program_);
  const QString config =
      row.xdg_set ? config_ + "/albumhound" : home_ + "/.config/albumhound";
  const QString cache = row.xdg_set ? scratch_.filePath("cache/albumhound")
                                    : home_ + "/.cache/albumhound";

  const FileLocations places = FileLocationsFor(program_);
  EXPECT_EQ(places.settings_path,
            (row.portable ? program_ : config) + "/Albumhound.ini");
  EXPECT_EQ(places.catalogue_folder, row.portable ? program_ : home_);
  EXPECT_EQ(places.temp_folder, row.portable ? program_ : cache);
  // The key is the user's, not the copy's.
  EXPECT_EQ(places.key_folder, config);
  // Made for the files that go there, private to the user; a portable copy
  // makes none.
  for (const QString& folder : {config, cache}) {
    // An installed copy must have both folders after the one call above, a portable copy neither.
    EXPECT_EQ(QFileInfo(folder).isDir(), !row.portable) << folder.toStdString();
    if (!row.portable) {
      EXPECT_EQ(Mode(folder), 0700) << folder.toStdString();
    }
  }
  // The program's folder gains nothing but what was there.
  EXPECT_EQ(QDir(program_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            row.portable ? QStringList{"Albumhound.ini"} : QStringList{});

  // One running copy per user, portable or not.
  const QString socket_folder = QFileInfo(places.socket_path).path();
  EXPECT_EQ(QFileInfo(places.socket_path).fileName(), "Houndpad");
  if (row.xdg_set) {
    EXPECT_EQ(socket_folder, runtime);
  } else {
    // Without a runtime folder only the place under the temporary path, the existence and the mode
    // are checked, not the folder's exact name.
    EXPECT_TRUE(socket_folder.startsWith(QDir::tempPath()))
        << socket_folder.toStdString();
    EXPECT_TRUE(QFileInfo(socket_folder).isDir());
    EXPECT_EQ(Mode(socket_folder), 0700);
  }
}

// The four rows cover both values of each flag. The last argument turns the row's name into the
// test's suffix, as in "FilesGoWhereTheCopySays/PortableWithXdg", so names must be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    Copies, FileLocationsTest,
    ::testing::Values(PlacesCase{"PortableWithXdg", true, true},
                      PlacesCase{"PortableWithoutXdg", true, false},
                      PlacesCase{"InstalledWithXdg", false, true},
                      PlacesCase{"InstalledWithoutXdg", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace albumhound

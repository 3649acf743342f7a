#include "common/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace common {
namespace {

using test_support::TestFolder;
using test_support::WriteBytes;

ShortString S(const std::string& bytes) { return ShortString(std::string_view(bytes)); }

TEST(FileExistsTest, OnlyFilesCount) {
  TestFolder folder;
  WriteBytes(folder / "plain.txt", "x");
  WriteBytes(folder / "locked.txt", "x");
  chmod((folder / "locked.txt").c_str(), 0444);
  mkdir((folder / "sub").c_str(), 0755);
  const struct {
    std::string name;
    bool exists;
  } cases[] = {
      {"", false},
      {folder / "plain.txt", true},
      {folder / "PLAIN.TXT", true},  // found without regard to case
      {folder / "locked.txt", true},
      {folder / "sub", false},
      {folder / "missing.txt", false},
      {folder / "nowhere/plain.txt", false},
      {folder / "plain.txt/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(S(c.name)), c.exists) << c.name;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TEMP");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  void TearDown() override {
    if (had_) {
      setenv("TEMP", old_.c_str(), 1);
    } else {
      unsetenv("TEMP");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST_F(TempDirTest, FolderPrefix) {
  unsetenv("TEMP");
  EXPECT_EQ(TempDir(), "");
  const struct {
    const char* value;
    const char* dir;
  } cases[] = {{"", ""}, {"C:\\", "C:\\"}, {"C:\\TMP", "C:\\TMP\\"}, {"C:", "C:"}};
  for (const auto& c : cases) {
    setenv("TEMP", c.value, 1);
    EXPECT_EQ(TempDir(), c.dir) << c.value;
  }
  // Past a short string's 255 bytes: whole.
  const std::string long_temp = "/" + std::string(300, 't');
  setenv("TEMP", long_temp.c_str(), 1);
  EXPECT_EQ(TempDir(), long_temp + "\\");
}

// A taken name moves on to the next; a success leaves *dos_error as it was,
// a failure sets it and keeps the name tried.
TEST(UniqueFileTest, CreatesTheNextFreeNameOrSaysWhyNot) {
  TestFolder folder;
  std::string first;
  std::string second;
  int dos_error = -7;
  ASSERT_TRUE(CreateUniqueFile(folder.Prefix(), ".PPP", &first, &dos_error));
  ASSERT_TRUE(CreateUniqueFile(folder.Prefix(), ".PPP", &second, &dos_error,
                               [](std::string_view) { return false; }));
  EXPECT_EQ(dos_error, -7);
  EXPECT_NE(first, second);
  const std::string leaf = first.substr(folder.Prefix().size());
  EXPECT_TRUE(IsUniqueFileName(leaf, ".PPP")) << leaf;
  EXPECT_EQ(leaf.substr(8), ".ppp");

  int lock = -1;
  std::string locked;
  ASSERT_TRUE(CreateLockedUniqueFile(folder.Prefix(), ".UU", &locked, &lock, &dos_error));
  EXPECT_GE(lock, 0);
  EXPECT_EQ(dos_error, -7);
  EXPECT_LT(platform::TryLockFile(locked, &dos_error), 0) << "held by its creator";
  platform::UnlockFile(lock);

  const std::string missing = folder.Prefix() + "none/";
  std::string tried;
  EXPECT_FALSE(CreateUniqueFile(missing, ".PPP", &tried, &dos_error));
  EXPECT_EQ(dos_error, platform::kDosPathNotFound);
  EXPECT_EQ(tried.rfind(missing, 0), 0u) << tried;
  dos_error = 0;
  EXPECT_FALSE(CreateLockedUniqueFile(missing, ".UU", &tried, &lock, &dos_error));
  EXPECT_EQ(dos_error, platform::kDosPathNotFound);
  EXPECT_EQ(lock, -1);
}

}  // namespace
}  // namespace common

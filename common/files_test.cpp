#include "common/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/ascii_case.h"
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
}

bool IsStampName(const ShortString& name, const std::string& prefix, const std::string& suffix) {
  std::string s = name.str();
  if (s.size() != prefix.size() + 8 + suffix.size()) return false;
  if (s.compare(0, prefix.size(), prefix) != 0) return false;
  if (s.compare(prefix.size() + 8, suffix.size(), suffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + 8; ++i)
    if (std::string("0123456789ABCDEF").find(s[i]) == std::string::npos) return false;
  return true;
}

TEST(UniqueFileNameTest, SkipsTakenNames) {
  TestFolder folder;
  std::string prefix = folder.Path() + "\\";
  ShortString first = UniqueFileName(S(prefix), ".UU");
  EXPECT_TRUE(IsStampName(first, prefix, ".UU")) << first.str();
  // Take every name as it is handed out: each call must wait for a new stamp.
  for (int i = 0; i < 3; ++i) {
    ShortString name = UniqueFileName(S(prefix), ".UU");
    EXPECT_TRUE(IsStampName(name, prefix, ".UU")) << name.str();
    WriteBytes(folder / name.From(static_cast<int>(prefix.size()) + 1).str(), "");
    EXPECT_TRUE(FileExists(name));
    ShortString next = UniqueFileName(S(prefix), ".UU");
    EXPECT_NE(next, name);
    EXPECT_FALSE(FileExists(next));
  }
}

TEST(UniqueFileNameTest, LowerCaseFileOnDiskStillCounts) {
  // The programs create lower-case names; a stamp that matches one is taken.
  TestFolder folder;
  std::string prefix = folder.Path() + "/";
  ShortString name = UniqueFileName(S(prefix), ".PPP");
  std::string lower =
      platform::LowerAsciiText(name.From(static_cast<int>(prefix.size()) + 1).str());
  WriteBytes(folder / lower, "");
  EXPECT_TRUE(FileExists(name));
  EXPECT_NE(UniqueFileName(S(prefix), ".PPP"), name);
}

}  // namespace
}  // namespace common

#include "platform/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::TestFolder;
using test_support::WriteBytes;

TEST(GetEntryKindTest, TellsTheKindsASetupCheckNames) {
  TestFolder tmp;
  WriteBytes(tmp / "File", "x");
  mkdir((tmp / "folder").c_str(), 0755);
  mkfifo((tmp / "fifo").c_str(), 0600);
  symlink((tmp / "File").c_str(), (tmp / "link").c_str());
  const struct {
    std::string name;
    bool follow;
    EntryKind kind;
  } cases[] = {
      {tmp / "FILE", false, EntryKind::kRegular},  // found in any case
      {tmp / "folder", false, EntryKind::kFolder}, {tmp / "fifo", false, EntryKind::kFifo},
      {tmp / "link", false, EntryKind::kSymlink},  {tmp / "link", true, EntryKind::kRegular},
      {tmp / "none", false, EntryKind::kMissing},
  };
  for (const auto& c : cases) {
    int dos_error = 0;
    EXPECT_EQ(GetEntryKind(c.name, c.follow, &dos_error), c.kind) << c.name;
    EXPECT_EQ(dos_error, c.kind == EntryKind::kMissing ? kDosFileNotFound : 0) << c.name;
  }
}

TEST(MayAccessTest, AsksWithoutOpening) {
  TestFolder tmp;
  WriteBytes(tmp / "f", "x");
  chmod((tmp / "f").c_str(), 0444);
  int dos_error = 0;
  EXPECT_TRUE(MayAccess(tmp / "f", kMayRead, &dos_error));
  EXPECT_FALSE(MayAccess(tmp / "f", kMayExecute, &dos_error));
  EXPECT_EQ(dos_error, kDosAccessDenied);
  EXPECT_FALSE(MayAccess(tmp / "none", kMayRead, &dos_error));
  EXPECT_EQ(dos_error, kDosFileNotFound);
}

TEST(FindProgramTest, PathWordsAndNamesLookedUpOnPath) {
  TestFolder tmp;
  WriteBytes(tmp / "tool", "#!/bin/sh\n");
  chmod((tmp / "tool").c_str(), 0755);
  WriteBytes(tmp / "plain", "x");
  const std::string old_path = getenv("PATH") == nullptr ? "" : getenv("PATH");
  setenv("PATH", ("/nowhere:" + tmp.Path()).c_str(), 1);
  EXPECT_EQ(FindProgram("tool"), tmp / "tool");
  EXPECT_EQ(FindProgram("plain"), "");  // not executable: a start would not take it
  EXPECT_EQ(FindProgram("none"), "");
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(FindProgram(tmp / "PLAIN"), tmp / "plain");  // a path is only found
}

}  // namespace
}  // namespace platform

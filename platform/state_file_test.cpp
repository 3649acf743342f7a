#include "platform/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

TEST(StateFileTest, OpensWithoutEmptyingAndMakesMissingFilesInLowerCase) {
  TestFolder tmp;
  WriteBytes(tmp / "held", "kept");
  int dos_error = 0;
  int fd = OpenStateFile(tmp / "held", &dos_error);
  ASSERT_GE(fd, 0);
  char text[8];
  EXPECT_EQ(ReadStateFile(fd, text, sizeof text, &dos_error), 4);
  EXPECT_EQ(std::string(text, 4), "kept");
  CloseFile(fd, &dos_error);
  EXPECT_EQ(ReadBytes(tmp / "held"), "kept");

  fd = OpenStateFile(tmp / "NEW.SEQ", &dos_error);
  ASSERT_GE(fd, 0);
  CloseFile(fd, &dos_error);
  EXPECT_EQ(test_support::ListNames(tmp.Path()), (std::vector<std::string>{"held", "new.seq"}));
}

TEST(StateFileTest, FoldersAndMissingFoldersAreRefused) {
  TestFolder tmp;
  mkdir((tmp / "dir").c_str(), 0755);
  int dos_error = 0;
  EXPECT_EQ(OpenStateFile(tmp / "dir", &dos_error), -1);
  EXPECT_EQ(dos_error, 5);
  EXPECT_EQ(OpenStateFile(tmp / "none/file", &dos_error), -1);
}

TEST(StateFileTest, WriteReplacesTheWholeText) {
  TestFolder tmp;
  WriteBytes(tmp / "s", "a much longer old text\n");
  int dos_error = 0;
  int fd = OpenStateFile(tmp / "s", &dos_error);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(WriteStateFile(fd, "new\n", &dos_error));
  EXPECT_TRUE(WriteStateFile(fd, "newer\n", &dos_error));
  CloseFile(fd, &dos_error);
  EXPECT_EQ(ReadBytes(tmp / "s"), "newer\n");
}

// flock locks belong to the open file: a second open of the same file,
// as another run would make, does not get the lock while the first holds it.
TEST(StateFileTest, OneHolderAtATimeUntilClosed) {
  TestFolder tmp;
  int dos_error = 0;
  int first = OpenStateFile(tmp / "lock", &dos_error);
  int second = OpenStateFile(tmp / "lock", &dos_error);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_TRUE(LockFileExclusive(first, &dos_error));
  EXPECT_LT(TryLockFile(tmp / "lock", &dos_error), 0);
  CloseFile(first, &dos_error);
  int again = TryLockFile(tmp / "lock", &dos_error);
  EXPECT_GE(again, 0);
  UnlockFile(again);
  CloseFile(second, &dos_error);
}

}  // namespace
}  // namespace platform

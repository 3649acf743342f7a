#include "platform/own_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::ListNames;
using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

TEST(OwnFile, CreationRefusesEveryTakenName) {
  TestFolder dir;
  WriteBytes(dir / "file.uu", "theirs");
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "link.uu").c_str()), 0);
  for (const char* name : {"file.uu", "link.uu"}) {
    OwnFile file;
    int dos_error = 0;
    EXPECT_FALSE(CreateOwnFile(dir / name, &file, &dos_error)) << name;
    EXPECT_EQ(dos_error, kDosFileExists) << name;
    EXPECT_EQ(file.Fd, -1) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "file.uu"), "theirs");
  EXPECT_EQ(ListNames(dir.Path()), (std::vector<std::string>{"file.uu", "link.uu"}));
}

// The file ends where its content ends, and a reader starts at its start.
TEST(OwnFile, EndKeepsTheFirstBytesAndRewinds) {
  const struct {
    std::string written;
    std::size_t size;
  } cases[] = {{"a longer text", 8}, {"same size", 9}, {"", 0}};
  for (const auto& c : cases) {
    TestFolder dir;
    OwnFile file;
    int dos_error = 0;
    ASSERT_TRUE(CreateOwnFile(dir / "a.uu", &file, &dos_error));
    ASSERT_EQ(write(file.Fd, c.written.data(), c.written.size()),
              static_cast<ssize_t>(c.written.size()));
    EXPECT_TRUE(EndOwnFile(&file, c.size, &dos_error)) << c.written;
    char read_back[32] = {};
    EXPECT_EQ(read(file.Fd, read_back, sizeof read_back), static_cast<ssize_t>(c.size));
    EXPECT_EQ(std::string(read_back, c.size), c.written.substr(0, c.size));
    RemoveOwnFile(&file);
  }
}

// The name goes only while it is still the file's: one that another file
// took after ours was deleted stays.
TEST(OwnFile, RemovalDeletesOnlyItsOwnName) {
  const struct {
    const char* name;
    const char* after_creation;  // "", "deleted", "taken"
    std::vector<std::string> left;
  } cases[] = {
      {"still its name", "", {}},
      {"deleted by someone", "deleted", {}},
      {"taken by another file", "taken", {"a.uu"}},
  };
  for (const auto& c : cases) {
    TestFolder dir;
    OwnFile file;
    int dos_error = 0;
    ASSERT_TRUE(CreateOwnFile(dir / "a.uu", &file, &dos_error)) << c.name;
    const std::string after = c.after_creation;
    if (!after.empty()) unlink((dir / "a.uu").c_str());
    if (after == "taken") WriteBytes(dir / "a.uu", "theirs");
    RemoveOwnFile(&file);
    EXPECT_EQ(file.Fd, -1) << c.name;
    EXPECT_EQ(ListNames(dir.Path()), c.left) << c.name;
    if (after == "taken") {
      EXPECT_EQ(ReadBytes(dir / "a.uu"), "theirs") << c.name;
    }
  }
}

// A killed run's mail program may still read its input: the file's lock
// must end with the run all the same, or no later run removes the file.
TEST(OwnFile, TheLockEndsWithItsMakerWhileAChildStillReads) {
  TestFolder dir;
  int exec_done[2];
  ASSERT_EQ(pipe2(exec_done, O_CLOEXEC), 0);
  const pid_t maker = fork();
  ASSERT_GE(maker, 0);
  if (maker == 0) {
    OwnFile file;
    int dos_error = 0;
    if (!CreateOwnFile(dir / "a.uu", &file, &dos_error)) _exit(1);
    const pid_t reader = fork();
    if (reader == 0) {
      dup2(file.Fd, STDIN_FILENO);
      execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Killed, as it were: nothing is cleaned up.
    _exit(write(exec_done[1], &reader, sizeof reader) == sizeof reader ? 0 : 1);
  }
  close(exec_done[1]);
  int status = 0;
  ASSERT_EQ(waitpid(maker, &status, 0), maker);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  pid_t reader = 0;
  ASSERT_EQ(read(exec_done[0], &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
  // The end of the pipe: the reader now runs its program.
  char byte;
  EXPECT_EQ(read(exec_done[0], &byte, 1), 0);
  close(exec_done[0]);
  int dos_error = 0;
  const int lock = TryLockFile(dir / "a.uu", &dos_error);
  EXPECT_GE(lock, 0) << dos_error;
  if (lock >= 0) UnlockFile(lock);
  kill(reader, SIGKILL);
}

}  // namespace
}  // namespace platform

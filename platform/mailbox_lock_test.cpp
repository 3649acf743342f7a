#include "platform/mailbox_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using Outcome = MailboxLock::Outcome;
using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

// A process id that is surely not running: a child that has been reaped.
pid_t DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(MailboxLock, HoldsTheDotLockWhileLockedAndRemovesIt) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  MailboxLock lock;
  ASSERT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kLocked);
  EXPECT_TRUE(std::filesystem::exists(dir / "ivan.lock"));
  char byte = 0;
  EXPECT_EQ(read(lock.Descriptor(), &byte, 1), 1);
  lock.Unlock();
  EXPECT_FALSE(std::filesystem::exists(dir / "ivan.lock"));
  EXPECT_EQ(lock.Descriptor(), -1);
}

TEST(MailboxLock, NoMailboxMakesNoLock) {
  TestFolder dir;
  std::filesystem::create_directory(dir / "folder");
  MailboxLock lock;
  EXPECT_EQ(lock.Lock(dir / "nobody", 1), Outcome::kNoMailbox);
  EXPECT_EQ(lock.Lock(dir / "folder", 1), Outcome::kNoMailbox);
  EXPECT_EQ(test_support::ListNames(dir.Path()), std::vector<std::string>{"folder"});
}

TEST(MailboxLock, BreaksTheLockOfADeadProcess) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  WriteBytes(dir / "ivan.lock", std::to_string(DeadPid()) + "\n");
  MailboxLock lock;
  EXPECT_EQ(lock.Lock(dir / "ivan", 5), Outcome::kLocked);
}

TEST(MailboxLock, ALiveHolderMakesItBusyAfterTheWait) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  WriteBytes(dir / "ivan.lock", std::to_string(getpid()) + "\n");
  MailboxLock lock;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(ReadBytes(dir / "ivan.lock"), std::to_string(getpid()) + "\n") << "not ours to remove";
}

TEST(MailboxLock, AWriterHoldingTheFileMakesItBusy) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open((dir / "ivan").c_str(), O_WRONLY | O_APPEND);
    struct flock hold = {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &hold) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  MailboxLock lock;
  EXPECT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kBusy);
  EXPECT_FALSE(std::filesystem::exists(dir / "ivan.lock"));
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kLocked);
  close(ready[0]);
  close(ready[1]);
}

TEST(MailboxLock, RenamesOnlyTheFileThatWasOpened) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "read");
  WriteBytes(dir / "ivan.bak", "older");
  {
    MailboxLock lock;
    ASSERT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kLocked);
    EXPECT_EQ(lock.RenameTo(dir / "ivan.bak"), 0);
  }
  EXPECT_EQ(ReadBytes(dir / "ivan.bak"), "read");
  EXPECT_FALSE(std::filesystem::exists(dir / "ivan"));

  // A server that puts a new mailbox in place by a rename keeps it.
  WriteBytes(dir / "ivan", "read again");
  MailboxLock lock;
  ASSERT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kLocked);
  WriteBytes(dir / "new", "new mail");
  std::filesystem::rename(dir / "new", dir / "ivan");
  EXPECT_EQ(lock.RenameTo(dir / "ivan.bak"), 0);
  EXPECT_EQ(ReadBytes(dir / "ivan"), "new mail");
  EXPECT_EQ(ReadBytes(dir / "ivan.bak"), "read");
}

TEST(MailboxLock, AFailedRenameGivesItsError) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  std::filesystem::create_directories(dir / "ivan.bak/full");
  MailboxLock lock;
  ASSERT_EQ(lock.Lock(dir / "ivan", 1), Outcome::kLocked);
  EXPECT_NE(lock.RenameTo(dir / "ivan.bak"), 0);
  EXPECT_EQ(ReadBytes(dir / "ivan"), "mail");
}

}  // namespace
}  // namespace platform

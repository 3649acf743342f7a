#include "platform/mailbox_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using Outcome = MailboxLock::Outcome;
using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

// Long enough to take free locks, short enough for a busy case to wait out.
constexpr std::chrono::milliseconds kWait{50};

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
  ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked);
  EXPECT_TRUE(std::filesystem::exists(dir / "ivan.lock"));
  char byte = 0;
  EXPECT_EQ(read(lock.Descriptor(), &byte, 1), 1);
  lock.Unlock();
  EXPECT_FALSE(std::filesystem::exists(dir / "ivan.lock"));
  EXPECT_EQ(lock.Descriptor(), -1);
}

TEST(MailboxLock, OnlyARegularFileReadAndWritableIsTaken) {
  using Kind = MailboxLock::Kind;
  TestFolder dir;
  WriteBytes(dir / "mail", "mail");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "mail", dir / "link");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteBytes(dir / "readonly", "mail");
  chmod((dir / "readonly").c_str(), 0400);
  const bool root_writes_anyway = access((dir / "readonly").c_str(), W_OK) == 0;
  const struct {
    const char* Name;
    Outcome Expected;
    Kind What;
    int Error;
  } cases[] = {
      {"nobody", Outcome::kNoMailbox, Kind::kRegular, 0},
      {"folder", Outcome::kRefused, Kind::kFolder, 0},
      {"link", Outcome::kRefused, Kind::kSymlink, 0},
      {"fifo", Outcome::kRefused, Kind::kFifo, 0},
      {"readonly", Outcome::kRefused, Kind::kRegular, kDosAccessDenied},
  };
  for (const auto& c : cases) {
    if (c.Error != 0 && root_writes_anyway) continue;
    MailboxLock lock;
    EXPECT_EQ(lock.Lock(dir / c.Name, kWait), c.Expected) << c.Name;
    EXPECT_EQ(lock.Refused(), c.What) << c.Name;
    EXPECT_EQ(lock.RefusedError(), c.Error) << c.Name;
    EXPECT_EQ(lock.Descriptor(), -1) << c.Name;
    EXPECT_EQ(lock.Path(), dir / c.Name);
  }
  EXPECT_EQ(test_support::ListNames(dir.Path()),
            (std::vector<std::string>{"fifo", "folder", "link", "mail", "readonly"}))
      << "no dot-lock is left";
}

TEST(MailboxLock, BreaksTheLockOfADeadProcess) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  WriteBytes(dir / "ivan.lock", std::to_string(DeadPid()) + "\n");
  MailboxLock lock;
  EXPECT_EQ(lock.Lock(dir / "ivan", std::chrono::seconds(5)), Outcome::kLocked);
}

TEST(MailboxLock, ALiveHolderMakesItBusyAfterTheWait) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  WriteBytes(dir / "ivan.lock", std::to_string(getpid()) + "\n");
  MailboxLock lock;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kWait);
  EXPECT_EQ(ReadBytes(dir / "ivan.lock"), std::to_string(getpid()) + "\n") << "not ours to remove";
}

// Each lock alone, held by another process, keeps the mailbox from us.
TEST(MailboxLock, AHolderOfAnyOneLockMakesItBusy) {
  const struct {
    const char* Name;
    int Operation;  // 0: fcntl
    short Type;
  } cases[] = {
      {"fcntl write lock", 0, F_WRLCK},
      {"fcntl read lock", 0, F_RDLCK},
      {"flock", LOCK_EX, 0},
      {"shared flock", LOCK_SH, 0},
  };
  for (const auto& c : cases) {
    TestFolder dir;
    WriteBytes(dir / "ivan", "mail");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
      int fd = open((dir / "ivan").c_str(), O_RDWR);
      struct flock hold = {};
      hold.l_type = c.Type;
      hold.l_whence = SEEK_SET;
      if (fd < 0 || (c.Operation == 0 ? fcntl(fd, F_SETLK, &hold) : flock(fd, c.Operation)) != 0)
        _exit(1);
      (void)!write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << c.Name;
    MailboxLock lock;
    EXPECT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kBusy) << c.Name;
    EXPECT_FALSE(std::filesystem::exists(dir / "ivan.lock")) << c.Name;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked) << c.Name;
    EXPECT_EQ(lock.Size(), 4u);
    close(ready[0]);
    close(ready[1]);
  }
}

// The bytes taken leave the front; what came after them stays, whole.
TEST(MailboxLock, TakeFrontKeepsWhatCameAfterTheBytesTaken) {
  const std::string big_tail(3 * 1024 * 1024 + 17, 't');
  const struct {
    const char* Name;
    std::string Locked;
    std::string Appended;
    std::uint64_t Taken;
  } cases[] = {
      {"all of it", "From a\n\nx\n", "", 10},
      {"a small tail", "From a\n\nx\n", "From b\n\ny\n", 10},
      {"a tail longer than what was taken", "ab", big_tail, 2},
      {"nothing taken", "From a\n", "more", 0},
  };
  for (const auto& c : cases) {
    TestFolder dir;
    WriteBytes(dir / "ivan", c.Locked);
    MailboxLock lock;
    ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked) << c.Name;
    EXPECT_EQ(lock.Size(), c.Locked.size()) << c.Name;
    // A writer that takes no lock appends meanwhile.
    int fd = open((dir / "ivan").c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(write(fd, c.Appended.data(), c.Appended.size()),
              static_cast<ssize_t>(c.Appended.size()));
    close(fd);
    EXPECT_EQ(lock.CopyTo(dir / "IVAN.BAK", c.Taken), 0) << c.Name;
    EXPECT_EQ(lock.TakeFront(c.Taken), 0) << c.Name;
    lock.Unlock();
    EXPECT_EQ(ReadBytes(dir / "ivan"), c.Locked.substr(c.Taken) + c.Appended) << c.Name;
    EXPECT_EQ(ReadBytes(dir / "ivan.bak"), c.Locked.substr(0, c.Taken)) << c.Name;
    EXPECT_EQ(test_support::ListNames(dir.Path()), (std::vector<std::string>{"ivan", "ivan.bak"}));
  }
}

// The copy made while the import runs: the old backup stays until it is
// kept, and one not kept leaves nothing behind when the lock goes.
TEST(MailboxLock, ACopyWrittenBecomesTheBackupOnlyOnceKept) {
  const struct {
    const char* Name;
    bool Leftover;  // a killed run left its temporary file
    bool Keep;
    std::string Backup;
  } cases[] = {
      {"kept", false, true, "From"},
      {"kept over a killed run's leftover", true, true, "From"},
      {"not kept", false, false, "older"},
  };
  for (const auto& c : cases) {
    TestFolder dir;
    WriteBytes(dir / "ivan", "From a\n\nx\n");
    WriteBytes(dir / "ivan.bak", "older");
    if (c.Leftover) WriteBytes(dir / "ivan.bak.tmp", "half a copy");
    MailboxLock lock;
    ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked) << c.Name;
    ASSERT_EQ(lock.WriteCopy(dir / "IVAN.BAK", 4), 0) << c.Name;
    EXPECT_EQ(ReadBytes(dir / "ivan.bak"), "older") << c.Name;
    if (c.Keep) {
      EXPECT_EQ(lock.KeepCopy(), 0) << c.Name;
    }
    lock.Unlock();
    EXPECT_EQ(ReadBytes(dir / "ivan.bak"), c.Backup) << c.Name;
    EXPECT_EQ(test_support::ListNames(dir.Path()), (std::vector<std::string>{"ivan", "ivan.bak"}))
        << c.Name;
  }
}

// A copy whose bytes the caller writes: kept as one WriteCopy made, and
// gone when the caller's writes failed.
TEST(MailboxLock, ACopyWrittenByTheCallerIsKeptOnlyWhenWhole) {
  const struct {
    const char* Name;
    int WriteError;
    int Ended;
    std::string Backup;
  } cases[] = {
      {"written", 0, 0, "From"},
      {"a write failed", kDiskFull, kDiskFull, "older"},
  };
  for (const auto& c : cases) {
    TestFolder dir;
    WriteBytes(dir / "ivan", "From a\n\nx\n");
    WriteBytes(dir / "ivan.bak", "older");
    MailboxLock lock;
    ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked) << c.Name;
    ASSERT_EQ(lock.StartCopy(dir / "IVAN.BAK", 4), 0) << c.Name;
    ASSERT_EQ(pwrite(lock.CopyDescriptor(), "From", 4, 0), 4) << c.Name;
    EXPECT_EQ(lock.EndCopy(c.WriteError), c.Ended) << c.Name;
    EXPECT_EQ(lock.CopyDescriptor(), -1) << c.Name;
    if (c.Ended == 0) {
      EXPECT_EQ(lock.KeepCopy(), 0) << c.Name;
    }
    lock.Unlock();
    EXPECT_EQ(ReadBytes(dir / "ivan.bak"), c.Backup) << c.Name;
    EXPECT_EQ(test_support::ListNames(dir.Path()), (std::vector<std::string>{"ivan", "ivan.bak"}))
        << c.Name;
  }
}

TEST(MailboxLock, RoomBesideIsThatOfTheLockedFilesFileSystem) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "From a\n\nx\n");
  MailboxLock lock;
  EXPECT_FALSE(lock.HasRoomBeside(1));  // nothing locked
  ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked);
  EXPECT_TRUE(lock.HasRoomBeside(1));
  EXPECT_FALSE(lock.HasRoomBeside(UINT64_MAX));
  lock.Unlock();
  EXPECT_FALSE(lock.HasRoomBeside(1));
}

TEST(MailboxLock, TakeFrontLeavesAFileShortenedMeanwhile) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  MailboxLock lock;
  ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked);
  ASSERT_EQ(truncate((dir / "ivan").c_str(), 2), 0);
  EXPECT_EQ(lock.TakeFront(4), 0);
  EXPECT_EQ(ReadBytes(dir / "ivan"), "ma");
}

// The room reserved for the copy is its size taken at the lock: a mailbox
// cut shorter meanwhile leaves no unused blocks behind the backup.
TEST(MailboxLock, ABackupOfAMailboxShortenedMeanwhileHoldsOnlyItsBytes) {
  TestFolder dir;
  WriteBytes(dir / "ivan", std::string(200000, 'm'));
  MailboxLock lock;
  ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked);
  ASSERT_EQ(truncate((dir / "ivan").c_str(), 5000), 0);
  EXPECT_EQ(lock.CopyTo(dir / "ivan.bak", 8 * 1024 * 1024), 0);
  lock.Unlock();
  EXPECT_EQ(ReadBytes(dir / "ivan.bak"), std::string(5000, 'm'));
  struct stat st;
  ASSERT_EQ(stat((dir / "ivan.bak").c_str(), &st), 0);
  EXPECT_LE(st.st_blocks * 512, 64 * 1024);
}

TEST(MailboxLock, AFailedBackupGivesItsErrorAndLeavesTheMailbox) {
  TestFolder dir;
  WriteBytes(dir / "ivan", "mail");
  std::filesystem::create_directories(dir / "ivan.bak/full");
  MailboxLock lock;
  ASSERT_EQ(lock.Lock(dir / "ivan", kWait), Outcome::kLocked);
  EXPECT_NE(lock.CopyTo(dir / "ivan.bak", 4), 0);
  EXPECT_EQ(ReadBytes(dir / "ivan"), "mail");
  EXPECT_EQ(test_support::ListNames(dir.Path()),
            (std::vector<std::string>{"ivan", "ivan.bak", "ivan.lock"}));
}

}  // namespace
}  // namespace platform

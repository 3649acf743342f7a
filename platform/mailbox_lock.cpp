#include "platform/mailbox_lock.h"

#include <fcntl.h>
#include <lockfile.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {
namespace {

constexpr long kRetryNanoseconds = 100 * 1000 * 1000;

void PauseBeforeRetry() {
  struct timespec pause = {0, kRetryNanoseconds};
  nanosleep(&pause, nullptr);
}

long long NowMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The dot-lock held, removed also when a fatal error ends the program with
// exit: a mail server must not wait minutes for a lock of a dead run.
// Never destroyed, so that it outlives every handler that exit runs.
std::string& HeldDotLock() {
  static std::string* held = new std::string;
  return *held;
}

void RemoveHeldDotLock() {
  if (!HeldDotLock().empty()) lockfile_remove(HeldDotLock().c_str());
  HeldDotLock().clear();
}

bool TakeDotLock(const std::string& lock_path) {
  static const bool registered = std::atexit(RemoveHeldDotLock) == 0;
  (void)registered;
  if (lockfile_create(lock_path.c_str(), 0, L_PID) != L_SUCCESS) return false;
  HeldDotLock() = lock_path;
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A read lock on the whole file: mail servers take a write lock to append.
bool TryFileLock(int fd) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLK, &lock) == 0;
}

}  // namespace

MailboxLock::~MailboxLock() { Unlock(); }

MailboxLock::Outcome MailboxLock::Lock(std::string_view name, int wait_seconds) {
  Unlock();
  path_ = HostPath(name);
  struct stat st;
  if (path_.empty() || path_.find('\0') != std::string::npos || stat(path_.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return Outcome::kNoMailbox;
  lock_path_ = path_ + ".lock";
  const long long deadline = NowMilliseconds() + wait_seconds * 1000LL;
  // One try per call (retries 0) so that the wait is ours to limit; a
  // stale lock is removed by the try that finds it, and the next one wins.
  for (;;) {
    if (!dot_locked_) dot_locked_ = TakeDotLock(lock_path_);
    if (dot_locked_ && fd_ < 0) {
      int dos_error = 0;
      fd_ = OpenFile(name, kOpenRead, &dos_error);
      if (fd_ < 0) {
        Unlock();
        return Outcome::kNoMailbox;
      }
    }
    if (fd_ >= 0 && TryFileLock(fd_)) return Outcome::kLocked;
    if (NowMilliseconds() >= deadline) break;
    PauseBeforeRetry();
  }
  Unlock();
  return Outcome::kBusy;
}

int MailboxLock::RenameTo(std::string_view backup) {
  if (fd_ < 0) return 5;
  struct stat opened, named;
  if (fstat(fd_, &opened) != 0) return DosErrorFromErrno(errno);
  if (stat(path_.c_str(), &named) != 0 || !SameFile(opened, named)) return 0;
  const std::string host_backup = HostPathForCreate(backup);
  if (host_backup.empty() || host_backup.find('\0') != std::string::npos) return 2;
  if (rename(path_.c_str(), host_backup.c_str()) != 0) return DosErrorFromErrno(errno);
  return 0;
}

void MailboxLock::Unlock() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (dot_locked_) RemoveHeldDotLock();
  dot_locked_ = false;
}

}  // namespace platform

#include "platform/mailbox_lock.h"

#include <fcntl.h>
#include <lockfile.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {
namespace {

constexpr long long kRetryNanoseconds = 100 * 1000 * 1000;
constexpr std::size_t kMoveChunk = 1024 * 1024;

long long NowNanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Never past the deadline, so that a short wait is as short as asked.
void PauseBeforeRetry(long long left_nanoseconds) {
  const long long pause =
      left_nanoseconds < kRetryNanoseconds ? left_nanoseconds : kRetryNanoseconds;
  struct timespec interval = {0, static_cast<long>(pause)};
  nanosleep(&interval, nullptr);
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

enum class DotLock { kTaken, kHeldElsewhere, kImpossible };

DotLock TakeDotLock(const std::string& lock_path) {
  static const bool registered = std::atexit(RemoveHeldDotLock) == 0;
  (void)registered;
  errno = 0;
  const int result = lockfile_create(lock_path.c_str(), 0, L_PID);
  if (result == L_SUCCESS) {
    HeldDotLock() = lock_path;
    return DotLock::kTaken;
  }
  // The folder refuses new entries: nobody can hold a dot-lock there.
  if (result == L_TMPLOCK && (errno == EACCES || errno == EROFS || errno == EPERM))
    return DotLock::kImpossible;
  return DotLock::kHeldElsewhere;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SetFcntlLock(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLK, &lock) == 0;
}

// 0 or the DOS error; copies what the file holds of [from, from + count).
int CopyRange(int in, std::uint64_t from, int out, std::uint64_t to, std::uint64_t count) {
  off_t in_offset = static_cast<off_t>(from);
  off_t out_offset = static_cast<off_t>(to);
  while (count > 0) {
    ssize_t n = copy_file_range(in, &in_offset, out, &out_offset, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
      break;
    if (n < 0) return DosErrorFromErrno(errno);
    if (n == 0) return 0;
    count -= static_cast<std::uint64_t>(n);
  }
  // File systems that cannot copy in the kernel (and overlapping ranges of
  // one file) go through a buffer.
  std::vector<char> buffer(count < kMoveChunk ? count : kMoveChunk);
  int dos_error = 0;
  while (count > 0) {
    const std::size_t want = count < buffer.size() ? count : buffer.size();
    const long n =
        ReadFileAt(in, buffer.data(), want, static_cast<std::uint64_t>(in_offset), &dos_error);
    if (n < 0) return dos_error;
    if (n == 0) return 0;
    const std::size_t got = static_cast<std::size_t>(n);
    if (!WriteFileAt(out, static_cast<std::uint64_t>(out_offset), buffer.data(), got, &dos_error))
      return dos_error;
    in_offset += n;
    out_offset += n;
    count -= got;
  }
  return 0;
}

}  // namespace

MailboxLock::~MailboxLock() { Unlock(); }

MailboxLock::Outcome MailboxLock::Lock(std::string_view name, std::chrono::milliseconds wait) {
  Unlock();
  refused_ = Kind::kRegular;
  refused_error_ = 0;
  size_ = 0;
  path_ = HostPath(name);
  if (path_.empty() || path_.find('\0') != std::string::npos) return Outcome::kNoMailbox;
  lock_path_ = path_ + ".lock";
  const long long deadline =
      NowNanoseconds() + std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
  for (;;) {
    if (fd_ < 0) {
      // Non-blocking while opening, so that a FIFO cannot stop the run; no
      // link is followed, as a mailbox is written in the folder it is in.
      fd_ = open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return Outcome::kNoMailbox;
        struct stat st;
        if (lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
          refused_ = EntryKindOfMode(st.st_mode);
        else
          refused_error_ = DosErrorFromErrno(error);
        return Outcome::kRefused;
      }
      struct stat st;
      if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd_, F_SETFL, O_RDWR) != 0) {
        refused_ = EntryKindOfMode(st.st_mode);
        if (refused_ == Kind::kRegular) refused_error_ = DosErrorFromErrno(errno);
        Unlock();
        return Outcome::kRefused;
      }
    }
    if (TryLocks()) {
      // A reader that removed the mailbox meanwhile made the name another
      // file's: the one that mail now goes to is the one to take.
      struct stat opened, named;
      if (fstat(fd_, &opened) == 0 && lstat(path_.c_str(), &named) == 0 &&
          SameFile(opened, named)) {
        size_ = static_cast<std::uint64_t>(opened.st_size);
        return Outcome::kLocked;
      }
      ReleaseLocks();
      close(fd_);
      fd_ = -1;
    }
    const long long left = deadline - NowNanoseconds();
    if (left <= 0) break;
    PauseBeforeRetry(left);
  }
  Unlock();
  return Outcome::kBusy;
}

// All three or none: holding one while waiting for another could keep a
// deliverer that takes them in another order waiting for ever.
bool MailboxLock::TryLocks() {
  if (!dot_locked_) {
    DotLock dot = TakeDotLock(lock_path_);
    if (dot == DotLock::kHeldElsewhere) return false;
    dot_locked_ = dot == DotLock::kTaken;
  }
  file_locked_ = SetFcntlLock(fd_, F_WRLCK);
  flocked_ = file_locked_ && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  if (flocked_) return true;
  ReleaseLocks();
  return false;
}

void MailboxLock::ReleaseLocks() {
  if (flocked_) flock(fd_, LOCK_UN);
  if (file_locked_) SetFcntlLock(fd_, F_UNLCK);
  if (dot_locked_) RemoveHeldDotLock();
  flocked_ = file_locked_ = dot_locked_ = false;
}

int MailboxLock::CopyTo(std::string_view backup, std::uint64_t size) {
  const int error = WriteCopy(backup, size);
  return error != 0 ? error : KeepCopy();
}

int MailboxLock::WriteCopy(std::string_view backup, std::uint64_t size) {
  const int error = StartCopy(backup, size);
  if (error != 0) return error;
  return EndCopy(CopyRange(fd_, 0, copy_fd_, 0, size));
}

int MailboxLock::StartCopy(std::string_view backup, std::uint64_t size) {
  DropCopy();
  if (fd_ < 0) return kDosAccessDenied;
  const std::string host = HostPathForCreate(backup);
  if (host.empty() || host.find('\0') != std::string::npos) return kDosFileNotFound;
  const std::string temporary = host + ".tmp";
  unlink(temporary.c_str());
  struct stat st;
  if (fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 st.st_mode & 0666);
  if (out < 0) return DosErrorFromErrno(errno);
  // The backup is as private as the mailbox, and its owner's where we may.
  const bool owned = fchown(out, st.st_uid, st.st_gid) == 0;
  (void)owned;
  ReserveFileRoom(out, size);
  copy_fd_ = out;
  copy_path_ = host;
  copy_temporary_ = temporary;
  return 0;
}

int MailboxLock::EndCopy(int error) {
  if (copy_fd_ < 0) return error != 0 ? error : kDosAccessDenied;
  // A mailbox cut shorter meanwhile leaves reserved room unused.
  ReleaseRoomPastEnd(copy_fd_);
  if (close(copy_fd_) != 0 && error == 0) error = DosErrorFromErrno(errno);
  copy_fd_ = -1;
  if (error != 0) DropCopy();
  return error;
}

bool MailboxLock::HasRoomBeside(std::uint64_t bytes) const {
  struct statvfs fs;
  if (fd_ < 0 || fstatvfs(fd_, &fs) != 0) return false;
  const std::uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  return block != 0 && fs.f_bavail >= bytes / block + 1;
}

int MailboxLock::KeepCopy() {
  if (copy_temporary_.empty()) return kDosFileNotFound;
  if (rename(copy_temporary_.c_str(), copy_path_.c_str()) != 0) {
    const int error = DosErrorFromErrno(errno);
    DropCopy();
    return error;
  }
  copy_temporary_.clear();
  copy_path_.clear();
  return 0;
}

void MailboxLock::DropCopy() {
  if (copy_fd_ >= 0) close(copy_fd_);
  copy_fd_ = -1;
  if (!copy_temporary_.empty()) unlink(copy_temporary_.c_str());
  copy_temporary_.clear();
  copy_path_.clear();
}

int MailboxLock::TakeFront(std::uint64_t size) {
  if (fd_ < 0) return kDosAccessDenied;
  std::uint64_t moved = 0;
  // Each pass moves what was appended meanwhile, until nothing more came.
  for (;;) {
    struct stat st;
    if (fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
    const std::uint64_t now = static_cast<std::uint64_t>(st.st_size);
    if (now < size + moved) {
      if (moved == 0) return 0;  // shortened by someone else: not ours to touch
      break;
    }
    if (now == size + moved) break;
    const int error = CopyRange(fd_, size + moved, fd_, moved, now - size - moved);
    if (error != 0) return error;
    moved = now - size;
  }
  if (ftruncate(fd_, static_cast<off_t>(moved)) != 0 || fdatasync(fd_) != 0)
    return DosErrorFromErrno(errno);
  return 0;
}

void MailboxLock::Unlock() {
  DropCopy();
  if (fd_ >= 0) {
    ReleaseLocks();
    close(fd_);
  } else if (dot_locked_) {
    RemoveHeldDotLock();
  }
  fd_ = -1;
  flocked_ = file_locked_ = dot_locked_ = false;
}

}  // namespace platform

// A user's mailbox held the way Debian's mail servers and readers hold one:
// a "<mailbox>.lock" dot-lock made with liblockfile (which breaks the lock
// of a dead process, or one older than five minutes), an fcntl write lock
// and a flock lock on the open file, all three from opening to the end. A
// deliverer that takes any one of them waits for the release and then
// appends to the same file.
#ifndef PLATFORM_MAILBOX_LOCK_H_
#define PLATFORM_MAILBOX_LOCK_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_access.h"

namespace platform {

class MailboxLock {
 public:
  enum class Outcome { kLocked, kNoMailbox, kBusy, kRefused };
  // What stands in a refused mailbox's place.
  using Kind = EntryKind;

  MailboxLock() = default;
  // Releases a lock still held.
  ~MailboxLock();
  MailboxLock(const MailboxLock&) = delete;
  MailboxLock& operator=(const MailboxLock&) = delete;

  // Opens the mailbox (a DOS-form name) for reading and writing and takes
  // all three locks, trying without blocking for at most wait.
  // kNoMailbox when nothing of that name exists; kBusy when the locks were
  // not had in time; kRefused for anything but a regular file (Refused
  // says what) or a file that cannot be opened for reading and writing
  // (RefusedError gives the DOS error). One mailbox is locked at a time; its
  // dot-lock goes also at exit(). A folder that takes no dot-lock (read-only
  // or not ours to write) leaves the other two locks to do the holding.
  Outcome Lock(std::string_view name, std::chrono::milliseconds wait);
  Kind Refused() const { return refused_; }
  int RefusedError() const { return refused_error_; }
  // The mailbox's host path, as given to the system.
  const std::string& Path() const { return path_; }
  // The open mailbox while locked, -1 otherwise. It stays owned here: closing
  // any descriptor of the file would drop the fcntl lock.
  int Descriptor() const { return fd_; }
  // The file's size once all locks were held: what a run may take.
  std::uint64_t Size() const { return size_; }

  // Writes the first size bytes of the locked file to backup (a DOS-form
  // name, created in lower case) through a temporary file beside it renamed
  // over the old backup. 0 or the DOS error.
  int CopyTo(std::string_view backup, std::uint64_t size);
  // CopyTo in two steps, so that the copy can be made while the file is
  // read: WriteCopy writes the temporary file (made exclusively; one left
  // by a killed run is replaced), KeepCopy renames it over the backup. Each
  // gives 0 or the DOS error and removes the temporary file when it fails;
  // a copy written and not kept is removed by Unlock. WriteCopy reads the
  // file at explicit offsets and touches no member but those of the copy:
  // it may run on another thread while the owner reads Descriptor(), but
  // not beside any other call of this lock.
  int WriteCopy(std::string_view backup, std::uint64_t size);
  // WriteCopy for a caller that writes the bytes itself as it reads them
  // (Mailbox::CopyInto), saving the second read of the file: StartCopy
  // makes the temporary file, CopyDescriptor is open on it until EndCopy,
  // which is given 0 or the DOS error of the caller's writes and gives
  // WriteCopy's result. Same thread rule as WriteCopy.
  int StartCopy(std::string_view backup, std::uint64_t size);
  int CopyDescriptor() const { return copy_fd_; }
  int EndCopy(int error);
  int KeepCopy();
  // True when the locked file's file system has at least bytes free for an
  // ordinary user; false when it has not, when that cannot be learnt, or
  // when nothing is locked.
  bool HasRoomBeside(std::uint64_t bytes) const;
  // Removes the first size bytes of the locked file in place: bytes appended
  // after them by a writer that took no lock move to the front. 0 or the DOS
  // error; a file shorter than size is left alone.
  int TakeFront(std::uint64_t size);
  // Releases the locks, closes the file and removes the dot-lock (and a
  // copy written and not kept).
  void Unlock();

 private:
  bool TryLocks();
  void ReleaseLocks();
  // Removes a copy written and not kept.
  void DropCopy();

  std::string path_;
  std::string lock_path_;
  int fd_ = -1;
  bool dot_locked_ = false;
  bool file_locked_ = false;
  bool flocked_ = false;
  std::uint64_t size_ = 0;
  // The backup's host path and its temporary file while a written copy is
  // not yet kept.
  std::string copy_path_;
  std::string copy_temporary_;
  int copy_fd_ = -1;  // the temporary file between StartCopy and EndCopy
  Kind refused_ = Kind::kRegular;
  int refused_error_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_MAILBOX_LOCK_H_

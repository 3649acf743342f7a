// A user's mailbox held the way Debian's mail servers and readers hold one:
// a "<mailbox>.lock" dot-lock made with liblockfile (which breaks the lock
// of a dead process, or one older than five minutes), and an fcntl lock on
// the open file. A delivery that waits for either lands after the release.
#ifndef PLATFORM_MAILBOX_LOCK_H_
#define PLATFORM_MAILBOX_LOCK_H_

#include <string>
#include <string_view>

namespace platform {

class MailboxLock {
 public:
  enum class Outcome { kLocked, kNoMailbox, kBusy };

  MailboxLock() = default;
  // Releases a lock still held.
  ~MailboxLock();
  MailboxLock(const MailboxLock&) = delete;
  MailboxLock& operator=(const MailboxLock&) = delete;

  // Takes both locks on the mailbox (a DOS-form name) and opens it for
  // reading, trying for at most wait_seconds. kNoMailbox when there is no
  // readable file of that name; kBusy when the locks were not had in time.
  // One mailbox is locked at a time; its dot-lock goes also at exit().
  Outcome Lock(std::string_view name, int wait_seconds);
  // The open mailbox while locked, -1 otherwise. It stays owned here: closing
  // any descriptor of the file would drop the fcntl lock.
  int Descriptor() const { return fd_; }

  // Renames the locked file to backup (replacing an older backup) while the
  // locks are held, but only while the mailbox name still names the file
  // that was opened: a file that took its place during the run keeps it.
  // 0 on success or when the file was replaced, otherwise the DOS error.
  int RenameTo(std::string_view backup);
  // Closes the file and removes the dot-lock.
  void Unlock();

 private:
  std::string path_;
  std::string lock_path_;
  int fd_ = -1;
  bool dot_locked_ = false;
};

}  // namespace platform

#endif  // PLATFORM_MAILBOX_LOCK_H_

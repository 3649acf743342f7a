#include "platform/own_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_io.h"

namespace platform {

bool CreateOwnFile(std::string host_path, OwnFile* file, int* dos_error) {
  if (host_path.empty() || host_path.find('\0') != std::string::npos) {
    *dos_error = kDosFileNotFound;
    return false;
  }
  // O_EXCL also refuses a link of that name, even one to nowhere, so the
  // descriptor is of a regular file that nobody else has open.
  const int fd = open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *dos_error = DosErrorForPath(errno, host_path);
    return false;
  }
  // The lock's description is opened by name, and it must be the file just
  // made: a clean-up that found it unlocked may have deleted it, and another
  // file (a FIFO even: hence no blocking) may have taken the name since.
  const int lock_fd = open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (lock_fd < 0) {
    *dos_error = errno == ENOENT || errno == ELOOP ? kDosFileExists : DosErrorFromErrno(errno);
    close(fd);
    return false;
  }
  int locked;
  do locked = flock(lock_fd, LOCK_EX);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    *dos_error = DosErrorFromErrno(errno);
    close(lock_fd);
    unlink(host_path.c_str());
    close(fd);
    return false;
  }
  // A clean-up that took the lock first deleted the file: its name is free
  // again, but this descriptor is of nothing anyone can find.
  struct stat made;
  struct stat held;
  if (fstat(fd, &made) != 0 || fstat(lock_fd, &held) != 0 || made.st_nlink == 0 ||
      made.st_dev != held.st_dev || made.st_ino != held.st_ino) {
    close(lock_fd);
    close(fd);
    *dos_error = kDosFileExists;
    return false;
  }
  file->LockFd = lock_fd;
  file->Fd = fd;
  file->HostPath = std::move(host_path);
  return true;
}

bool EndOwnFile(OwnFile* file, std::uint64_t size, int* dos_error) {
  struct stat st;
  const off_t end = static_cast<off_t>(size);
  const bool ended =
      fstat(file->Fd, &st) == 0 && (st.st_size == end || ftruncate(file->Fd, end) == 0);
  if (ended && lseek(file->Fd, 0, SEEK_SET) == 0) return true;
  *dos_error = DosErrorFromErrno(errno);
  return false;
}

bool SeekOwnFile(OwnFile* file, std::uint64_t position, int* dos_error) {
  const off_t offset = static_cast<off_t>(position);
  if (lseek(file->Fd, offset, SEEK_SET) == offset) return true;
  *dos_error = DosErrorFromErrno(errno);
  return false;
}

void RemoveOwnFile(OwnFile* file) {
  if (file->Fd < 0) return;
  // Deleted before the close: while it has its name, it is locked. A name
  // that another file took after ours was deleted is left to its owner.
  struct stat ours;
  struct stat named;
  if (fstat(file->Fd, &ours) == 0 && lstat(file->HostPath.c_str(), &named) == 0 &&
      ours.st_dev == named.st_dev && ours.st_ino == named.st_ino)
    unlink(file->HostPath.c_str());
  close(file->Fd);
  close(file->LockFd);
  file->Fd = -1;
  file->LockFd = -1;
}

}  // namespace platform

#include "platform/state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {

int OpenStateFile(std::string_view name, int* dos_error) {
  std::string host = HostPathForCreate(name);
  if (host.empty() || host.find('\0') != std::string::npos) {
    *dos_error = kDosFileNotFound;
    return -1;
  }
  // No O_TRUNC: a second run must not empty what the first one holds.
  int errno_value = 0;
  int fd = OpenHostFile(host, O_RDWR | O_CREAT | O_NOFOLLOW, 0666, false, &errno_value);
  // A missing folder is a missing file here, as callers have always seen it.
  if (fd < 0) *dos_error = errno_value == 0 ? kDosAccessDenied : DosErrorFromErrno(errno_value);
  return fd;
}

bool LockFileExclusive(int fd, int* dos_error) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *dos_error = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

long ReadStateFile(int fd, void* buffer, std::size_t count, int* dos_error) {
  if (!SeekFile(fd, 0, dos_error)) return -1;
  return ReadFile(fd, buffer, count, dos_error);
}

bool WriteStateFile(int fd, std::string_view bytes, int* dos_error) {
  if (!SeekFile(fd, 0, dos_error)) return false;
  errno = 0;
  long written = WriteFile(fd, bytes.data(), bytes.size(), dos_error);
  if (written < 0) return false;
  // WriteFile takes a full disk for a short write; here it is a failure.
  if (static_cast<std::size_t>(written) < bytes.size()) {
    *dos_error = DosErrorFromErrno(errno == ENOSPC || errno == EFBIG ? errno : EIO);
    return false;
  }
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) {
    *dos_error = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace platform

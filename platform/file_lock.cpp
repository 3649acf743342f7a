#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {

int OpenStateFile(std::string_view name, int* dos_error) {
  std::string host = HostPathForCreate(name);
  if (host.empty() || host.find('\0') != std::string::npos) {
    *dos_error = 2;
    return -1;
  }
  // No O_TRUNC: a second run must not empty what the first one holds.
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    *dos_error = DosErrorFromErrno(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *dos_error = 5;
    return -1;
  }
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
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, bytes + done, count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *dos_error = DosErrorFromErrno(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

bool WriteStateFile(int fd, std::string_view bytes, int* dos_error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *dos_error = DosErrorFromErrno(n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) {
    *dos_error = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace platform

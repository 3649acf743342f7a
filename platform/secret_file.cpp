#include "platform/secret_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {
namespace {

// A password longer than this is no password file of ours.
constexpr std::size_t kLongestSecret = 4096;

}  // namespace

SecretFileState ReadSecretFile(std::string_view name, std::string* secret, int* dos_error) {
  secret->clear();
  // O_NONBLOCK: a FIFO in the file's place must not hang the run.
  const int fd = open(HostPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *dos_error = DosErrorFromErrno(errno);
    return SecretFileState::kCannotRead;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *dos_error = kDosAccessDenied;
    close(fd);
    return SecretFileState::kCannotRead;
  }
  if ((st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
    close(fd);
    return SecretFileState::kTooOpen;
  }
  char buffer[kLongestSecret];
  std::size_t used = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer + used, sizeof buffer - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *dos_error = DosErrorFromErrno(errno);
      explicit_bzero(buffer, sizeof buffer);
      close(fd);
      return SecretFileState::kCannotRead;
    }
    used += static_cast<std::size_t>(n);
    if (n == 0 || used == sizeof buffer) break;
  }
  close(fd);
  std::size_t end = 0;
  while (end < used && buffer[end] != '\n' && buffer[end] != '\r') ++end;
  secret->assign(buffer, end);
  explicit_bzero(buffer, sizeof buffer);
  return SecretFileState::kRead;
}

}  // namespace platform

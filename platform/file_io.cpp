#include "platform/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/host_path.h"

namespace platform {
namespace {

struct ErrnoMapping {
  int errno_value;
  int dos_error;
};

constexpr ErrnoMapping kDosErrors[] = {
    {ENOENT, kDosFileNotFound},     {ENOTDIR, kDosPathNotFound},   {EMFILE, kDosTooManyOpenFiles},
    {ENFILE, kDosTooManyOpenFiles}, {EACCES, kDosAccessDenied},    {EPERM, kDosAccessDenied},
    {EISDIR, kDosAccessDenied},     {ENOMEM, kDosNotEnoughMemory}, {EEXIST, kDosFileExists},
};

// The errno value behind a DOS number, for the system's words about it.
int ErrnoOfDosError(int dos_error) {
  static_assert(kDiskFull == ENOSPC);
  switch (dos_error) {
    case kDosFileNotFound:
    case kDosPathNotFound:
      return ENOENT;
    case kDosTooManyOpenFiles:
      return EMFILE;
    case kDosAccessDenied:
      return EACCES;
    case kDosNotEnoughMemory:
      return ENOMEM;
    case kDosInvalidAccess:
      return EINVAL;
    case kDosFileExists:
      return EEXIST;
    default:
      return dos_error;
  }
}

// A NUL byte would silently cut the name the system sees.
bool Usable(const std::string& host) { return host.find('\0') == std::string::npos; }

std::string ParentFolder(const std::string& host) {
  std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

}  // namespace

int DosErrorForPath(int errno_value, const std::string& host) {
  if (errno_value == ENOENT) {
    struct stat st;
    std::string parent = ParentFolder(host);
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  }
  return DosErrorFromErrno(errno_value);
}

namespace {

// open(2) flags of a DOS open mode; false for a mode that has none.
bool OpenFlags(std::uint16_t mode, int* flags) {
  int function = mode >> 8;
  if (mode == kOpenCreateNew || mode == kOpenCreateNewShared) {
    // O_EXCL also refuses a link of that name, even one to nowhere.
    *flags = O_RDWR | O_CREAT | O_EXCL;
    return true;
  }
  if (function == 0x3C) {
    *flags = O_RDWR | O_CREAT | O_TRUNC;
    return true;
  }
  if (function != 0x3D) return false;
  constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  int access = mode & 0x03;
  if (access > 2) return false;
  *flags = kAccess[access];
  return true;
}

// Files are read only when regular: a FIFO, socket or device could block or
// never end. Writing may also go to a character device (/dev/null).
bool Openable(const struct stat& st, int flags, bool writes_to_devices) {
  if (S_ISREG(st.st_mode)) return true;
  return writes_to_devices && (flags & O_ACCMODE) != O_RDONLY && S_ISCHR(st.st_mode);
}

}  // namespace

int OpenHostFile(const std::string& host, int flags, unsigned permissions, bool writes_to_devices,
                 int* errno_value) {
  // Non-blocking only while opening: a FIFO must not stop the program.
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(permissions));
  if (fd < 0) {
    *errno_value = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !Openable(st, flags, writes_to_devices) ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    *errno_value = 0;
    return -1;
  }
  return fd;
}

std::string DosErrorReason(int dos_error) {
  char buffer[256];
  // The GNU strerror_r: its result may or may not be the buffer.
  const char* words = strerror_r(ErrnoOfDosError(dos_error), buffer, sizeof buffer);
  return TypedTextToCp866(words);
}

int DosErrorFromErrno(int errno_value) {
  for (const ErrnoMapping& m : kDosErrors)
    if (m.errno_value == errno_value) return m.dos_error;
  return errno_value;
}

int OpenFile(std::string_view name, std::uint16_t mode, int* dos_error) {
  int flags = 0;
  if (!OpenFlags(mode, &flags)) {
    *dos_error = kDosInvalidAccess;
    return -1;
  }
  std::string host = (flags & O_EXCL) != 0    ? HostPathForNewFile(name)
                     : (flags & O_CREAT) != 0 ? HostPathForCreate(name)
                                              : HostPath(name);
  if (!Usable(host) || host.empty()) {
    *dos_error = kDosFileNotFound;
    return -1;
  }
  // Files of our own naming hold mail: readable by their owner only, unless
  // meant for another program, which the umask and the folder then guard.
  const unsigned permissions = mode == kOpenCreateNew ? 0600 : 0666;
  int errno_value = 0;
  int fd = OpenHostFile(host, flags, permissions, true, &errno_value);
  if (fd < 0) *dos_error = errno_value == 0 ? kDosAccessDenied : DosErrorForPath(errno_value, host);
  return fd;
}

namespace {

// Reads until count bytes or the end; at the descriptor's offset, or at
// *offset when given (which leaves the descriptor's offset alone).
long ReadAll(int fd, void* buffer, std::size_t count, const std::uint64_t* offset, int* dos_error) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = offset == nullptr
                    ? read(fd, bytes + done, count - done)
                    : pread(fd, bytes + done, count - done, static_cast<off_t>(*offset + done));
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

}  // namespace

long ReadFile(int fd, void* buffer, std::size_t count, int* dos_error) {
  return ReadAll(fd, buffer, count, nullptr, dos_error);
}

long ReadFileAt(int fd, void* buffer, std::size_t count, std::uint64_t offset, int* dos_error) {
  return ReadAll(fd, buffer, count, &offset, dos_error);
}

long WriteFile(int fd, const void* buffer, std::size_t count, int* dos_error) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A full disk is a short write, as DOS reports it, not a failure.
    if (n < 0 && (errno == ENOSPC || errno == EFBIG)) break;
    if (n < 0) {
      *dos_error = DosErrorFromErrno(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

bool SeekFile(int fd, std::uint32_t position, int* dos_error) {
  if (lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    *dos_error = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool CloseFile(int fd, int* dos_error) {
  // After EINTR the descriptor is gone on Linux; only other errors count.
  if (close(fd) != 0 && errno != EINTR) {
    *dos_error = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

namespace {

// 0 or the DOS error number.
int RenameError(std::string_view from, std::string_view to) {
  std::string host_from = HostPath(from);
  std::string host_to = HostPathForCreate(to);
  if (!Usable(host_from) || !Usable(host_to) || host_from.empty() || host_to.empty())
    return kDosFileNotFound;
  if (renameat2(AT_FDCWD, host_from.c_str(), AT_FDCWD, host_to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  int error = errno;
  if (error == EEXIST) return kDosAccessDenied;
  if (error == EINVAL || error == ENOSYS) {
    // File systems without RENAME_NOREPLACE: link refuses an existing target too.
    if (link(host_from.c_str(), host_to.c_str()) == 0) {
      unlink(host_from.c_str());
      return 0;
    }
    error = errno;
    if (error == EEXIST) return kDosAccessDenied;
  }
  if (error == ENOENT) {
    struct stat st;
    if (lstat(host_from.c_str(), &st) != 0) return DosErrorForPath(error, host_from);
    return DosErrorForPath(error, host_to);
  }
  return DosErrorFromErrno(error);
}

int DeleteError(std::string_view name) {
  std::string host = HostPath(name);
  if (!Usable(host) || host.empty()) return kDosFileNotFound;
  if (unlink(host.c_str()) == 0) return 0;
  return DosErrorForPath(errno, host);
}

bool Succeeded(int error, int* dos_error) {
  if (error == 0) return true;
  *dos_error = error;
  return false;
}

}  // namespace

bool RenameFile(std::string_view from, std::string_view to, int* dos_error) {
  return Succeeded(RenameError(from, to), dos_error);
}

bool DeleteFile(std::string_view name, int* dos_error) {
  return Succeeded(DeleteError(name), dos_error);
}

namespace {

int LockWith(std::string_view name, int operation, int* dos_error) {
  std::string host = HostPath(name);
  if (!Usable(host) || host.empty()) {
    *dos_error = kDosFileNotFound;
    return -1;
  }
  int errno_value = 0;
  int fd = OpenHostFile(host, O_RDONLY, 0, false, &errno_value);
  if (fd < 0) {
    *dos_error = errno_value == 0 ? kDosAccessDenied : DosErrorForPath(errno_value, host);
    return -1;
  }
  int result;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    *dos_error = DosErrorFromErrno(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int LockFile(std::string_view name, int* dos_error) { return LockWith(name, LOCK_EX, dos_error); }

int TryLockFile(std::string_view name, int* dos_error) {
  return LockWith(name, LOCK_EX | LOCK_NB, dos_error);
}

void UnlockFile(int fd) {
  if (fd >= 0) close(fd);
}

bool FileIsLinked(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

bool WriteFileAt(int fd, std::uint64_t offset, const void* buffer, std::size_t count,
                 int* dos_error) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *dos_error = n < 0 ? DosErrorFromErrno(errno) : kDiskFull;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool TruncateFile(int fd, std::uint64_t size, int* dos_error) {
  if (ftruncate(fd, static_cast<off_t>(size)) == 0) return true;
  *dos_error = DosErrorFromErrno(errno);
  return false;
}

bool SyncFile(int fd, int* dos_error) {
  if (fsync(fd) == 0) return true;
  *dos_error = DosErrorFromErrno(errno);
  return false;
}

void ReserveFileRoom(int fd, std::uint64_t bytes) {
  if (bytes == 0) return;
  const int reserved = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
  (void)reserved;
}

// Cutting a file to its own size frees the blocks past its end.
void ReleaseRoomPastEnd(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  const int released = ftruncate(fd, st.st_size);
  (void)released;
}

namespace {

// stat(2) of an existing DOS-form name; *host is its host path.
bool StatName(std::string_view name, std::string* host, struct stat* st, int* dos_error) {
  *host = HostPath(name);
  if (!Usable(*host) || host->empty()) {
    *dos_error = kDosFileNotFound;
    return false;
  }
  if (stat(host->c_str(), st) == 0) return true;
  *dos_error = DosErrorForPath(errno, *host);
  return false;
}

}  // namespace

bool GetFileIdentity(std::string_view name, FileIdentity* identity, int* dos_error) {
  std::string host;
  struct stat st;
  if (!StatName(name, &host, &st, dos_error)) return false;
  identity->Device = static_cast<std::uint64_t>(st.st_dev);
  identity->Inode = static_cast<std::uint64_t>(st.st_ino);
  identity->Size = static_cast<std::uint64_t>(st.st_size);
  identity->ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  identity->ModifiedNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  return true;
}

bool MakeFolder(std::string_view name, int* dos_error) {
  // "X\RET\" names the folder itself: its last component is the one made.
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.remove_suffix(1);
  std::string host = HostPathForCreate(name);
  if (!Usable(host) || host.empty()) {
    *dos_error = kDosPathNotFound;
    return false;
  }
  if (mkdir(host.c_str(), 0777) == 0) return true;
  int error = errno;
  struct stat st;
  if (error == EEXIST && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  *dos_error = DosErrorForPath(error, host);
  return false;
}

bool GetFileAttributes(std::string_view name, std::uint8_t* attributes, int* dos_error) {
  std::string host;
  struct stat st;
  if (!StatName(name, &host, &st, dos_error)) return false;
  std::uint8_t attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= kAttrFolder;
  // No write bit counts as read-only even for a user whom the system lets
  // write anyway (root), as the DOS attribute belongs to the file.
  if ((st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0) attr |= kAttrReadOnly;
  *attributes = attr;
  return true;
}

}  // namespace platform

#include "platform/file_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_io.h"

namespace platform {
namespace {

// Closes its descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::vector<std::string> Components(std::string_view relative, bool* leaves) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (part == "..") *leaves = true;
    if (!part.empty() && part != ".") components.emplace_back(part);
    start = end + 1;
  }
  return components;
}

BeneathOutcome Failed(int errno_value, int* dos_error) {
  if (errno_value == ENOENT || errno_value == ENOTDIR) {
    *dos_error = kDosFileNotFound;
    return BeneathOutcome::kMissing;
  }
  if (errno_value == ELOOP) return BeneathOutcome::kLink;
  *dos_error = DosErrorFromErrno(errno_value);
  return BeneathOutcome::kFailed;
}

// What kind the entry name under dir is, without following a link.
BeneathOutcome Kind(int dir, const std::string& name, bool want_folder, struct stat* st,
                    int* dos_error) {
  if (fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(errno, dos_error);
  if (S_ISLNK(st->st_mode)) return BeneathOutcome::kLink;
  if (want_folder && !S_ISDIR(st->st_mode)) return Failed(ENOTDIR, dos_error);
  if (!want_folder && !S_ISREG(st->st_mode)) return BeneathOutcome::kNotRegular;
  return BeneathOutcome::kRead;
}

BeneathOutcome ReadAll(int fd, std::uint64_t max_bytes, std::string* bytes, int* dos_error) {
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failed(errno, dos_error);
    if (got == 0) return BeneathOutcome::kRead;
    // A file that grows while it is read is cut at the limit all the same.
    if (bytes->size() + static_cast<std::uint64_t>(got) > max_bytes)
      return BeneathOutcome::kTooLarge;
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

BeneathOutcome ReadFileBeneath(const std::string& folder, std::string_view relative,
                               std::uint64_t max_bytes, std::string* bytes, int* dos_error) {
  bool leaves = false;
  const std::vector<std::string> components = Components(relative, &leaves);
  if (leaves) return BeneathOutcome::kOutside;
  if (components.empty()) return BeneathOutcome::kNotRegular;
  Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return Failed(errno, dos_error);
  struct stat st;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    BeneathOutcome kind = Kind(dir.get(), components[i], true, &st, dos_error);
    if (kind != BeneathOutcome::kRead) return kind;
    int next =
        openat(dir.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return Failed(errno, dos_error);
    dir.reset(next);
  }
  const std::string& name = components.back();
  BeneathOutcome kind = Kind(dir.get(), name, false, &st, dos_error);
  if (kind != BeneathOutcome::kRead) return kind;
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return BeneathOutcome::kTooLarge;
  // O_NONBLOCK: should a FIFO take the file's place after the look, the
  // open does not wait for a writer; the second look then refuses it.
  Descriptor file(
      openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Failed(errno, dos_error);
  struct stat opened;
  if (fstat(file.get(), &opened) != 0) return Failed(errno, dos_error);
  if (!S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
    return BeneathOutcome::kNotRegular;
  return ReadAll(file.get(), max_bytes, bytes, dos_error);
}

}  // namespace platform

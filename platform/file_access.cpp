#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {

EntryKind GetEntryKind(std::string_view name, bool follow_links, int* dos_error) {
  const std::string path = HostPath(name);
  struct stat st;
  if (path.find('\0') != std::string::npos) {
    *dos_error = kDosFileNotFound;
    return EntryKind::kMissing;
  }
  if ((follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
    *dos_error = DosErrorFromErrno(errno);
    return EntryKind::kMissing;
  }
  return EntryKindOfMode(st.st_mode);
}

EntryKind EntryKindOfMode(unsigned int st_mode) {
  if (S_ISREG(st_mode)) return EntryKind::kRegular;
  if (S_ISDIR(st_mode)) return EntryKind::kFolder;
  if (S_ISFIFO(st_mode)) return EntryKind::kFifo;
  if (S_ISLNK(st_mode)) return EntryKind::kSymlink;
  return EntryKind::kOther;
}

bool MayAccess(std::string_view name, int mode, int* dos_error) {
  const std::string path = HostPath(name);
  if (path.find('\0') != std::string::npos) {
    *dos_error = kDosFileNotFound;
    return false;
  }
  int how = 0;
  if ((mode & kMayRead) != 0) how |= R_OK;
  if ((mode & kMayWrite) != 0) how |= W_OK;
  if ((mode & kMayExecute) != 0) how |= X_OK;
  // The effective ids, as the run's own opens will use.
  if (faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0) return true;
  *dos_error = DosErrorFromErrno(errno);
  return false;
}

std::string FindProgram(std::string_view word) {
  if (word.find_first_of("/\\") != std::string_view::npos) return HostPath(word);
  const std::string path = GetEnvironment("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(word);
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::string();
}

std::string CurrentFolder() {
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return std::string();
  return folder;
}

}  // namespace platform

#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/ascii_case.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {
namespace {

// '*' matches any run of bytes, '?' any one byte; ASCII case is ignored.
// "*.*" matches every name, as it does on DOS.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Splits "C:\FIDO\OUT\*.PKT" into the folder part and the last component.
void SplitPattern(std::string_view pattern, std::string_view* folder, std::string_view* last) {
  std::size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string_view::npos) {
    *folder = pattern.substr(0, cut + 1);
    *last = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    *folder = pattern.substr(0, 2);
    *last = pattern.substr(2);
  } else {
    *folder = std::string_view();
    *last = pattern;
  }
}

}  // namespace

std::vector<DirEntry> SearchDirectory(std::string_view pattern, SearchKind kind) {
  int ignored = 0;
  return SearchDirectory(pattern, kind, &ignored);
}

std::vector<DirEntry> SearchDirectory(std::string_view pattern, SearchKind kind, int* dos_error) {
  std::string_view folder_name, last;
  SplitPattern(pattern, &folder_name, &last);
  std::string folder = HostPath(folder_name);
  if (folder.empty()) folder.push_back('.');  // not = ".": GCC 12 misreports that assignment
  std::vector<DirEntry> entries;
  if (folder.find('\0') != std::string::npos || last.find('\0') != std::string_view::npos) {
    *dos_error = kDosPathNotFound;
    return entries;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    // A file in the folder's place: ENOTDIR, which names no missing folder.
    *dos_error = errno == ENOTDIR ? kDosPathNotFound : DosErrorFromErrno(errno);
    return entries;
  }
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!Matches(last, name)) continue;
    struct stat st;
    if (stat((prefix + entry->d_name).c_str(), &st) != 0) continue;
    bool is_folder = S_ISDIR(st.st_mode);
    if (kind == SearchKind::kOrdinaryFiles && (!S_ISREG(st.st_mode) || name[0] == '.')) continue;
    entries.push_back(DirEntry{std::string(name), is_folder, S_ISREG(st.st_mode)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  return entries;
}

}  // namespace platform

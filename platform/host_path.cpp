#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii_case.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals component without regard to case;
// the first in byte order when there are several, empty when there is none.
std::string FindIgnoringCase(const std::string& folder, std::string_view component) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::string();
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (!EqualIgnoringAsciiCase(name, component)) continue;
    if (best.empty() || name < best) best.assign(name);
  }
  closedir(dir);
  return best;
}

struct SplitName {
  std::string root;  // "/" for an absolute name, empty for a relative one
  std::vector<std::string_view> components;
};

SplitName Split(std::string_view name) {
  SplitName split;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    split.root = "/";
    name.remove_prefix(2);
  } else if (!name.empty() && IsSeparator(name[0])) {
    split.root = "/";
  }
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (end > start) split.components.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

// Appends component to path: the exact name when it exists, else the first
// case-insensitive match, else (when lower_new) the lower-case form or the
// name as given.
void AppendComponent(std::string* path, std::string_view component, bool lower_new) {
  std::string candidate = *path + std::string(component);
  if (component == "." || component == ".." || EntryExists(candidate)) {
    *path = std::move(candidate);
    return;
  }
  std::string match = FindIgnoringCase(*path, component);
  if (!match.empty()) {
    *path += match;
  } else if (lower_new) {
    *path += LowerAsciiText(component);
  } else {
    *path = std::move(candidate);
  }
}

enum class LastComponent { kFind, kFindOrLower, kLower };

std::string Resolve(std::string_view name, LastComponent rule) {
  SplitName split = Split(name);
  std::string path = split.root;
  for (std::size_t i = 0; i < split.components.size(); ++i) {
    if (i > 0) path += '/';
    bool last = i + 1 == split.components.size();
    if (last && rule == LastComponent::kLower) {
      path += LowerAsciiText(split.components[i]);
    } else {
      AppendComponent(&path, split.components[i], last && rule == LastComponent::kFindOrLower);
    }
  }
  return path;
}

}  // namespace

std::string HostPath(std::string_view name) { return Resolve(name, LastComponent::kFind); }

std::string HostPathForCreate(std::string_view name) {
  return Resolve(name, LastComponent::kFindOrLower);
}

std::string HostPathForNewFile(std::string_view name) {
  return Resolve(name, LastComponent::kLower);
}

std::string HostFolder(std::string_view folder) {
  std::string host = HostPath(folder);
  if (!host.empty() && host.back() != '/') host += '/';
  return host;
}

std::string ShownPath(std::string_view name) {
  std::string path = HostPathForCreate(name);
  // A relative name (a work file without TEMP) is shown from the root, so the
  // operator learns which folder was meant.
  if (path.empty() || path.front() == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  std::string shown(folder);
  if (shown.back() != '/') shown += '/';
  return shown + path;
}

}  // namespace platform

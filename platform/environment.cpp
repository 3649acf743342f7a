#include "platform/environment.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

std::string GetEnvironment(std::string_view name) {
  std::string key(name);
  if (key.find('\0') != std::string::npos) return std::string();
  const char* value = std::getenv(key.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

std::string OwnPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return std::string();
  return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace platform

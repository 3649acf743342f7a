// Helpers for the selector's unit tests: temporary folders, stored
// messages, and running a piece of code in a child to see what it prints.
#ifndef SELECTOR_TEST_HELPERS_H_
#define SELECTOR_TEST_HELPERS_H_

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "selector/stored_message_format.h"

namespace vornik::testing {

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("vornik-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // The folder with a final '/', as a news folder.
  std::string Prefix() const { return path_.string() + "/"; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stored message: header with the to-name and attribute, then the text.
inline std::string StoredMessage(const std::string& to_name, const std::string& text,
                                 std::uint16_t attribute = 0) {
  std::string bytes(stored_message::kHeaderSize, '\0');
  bytes.replace(stored_message::kFromNameOffset, 9, "Robot\0\0\0\0", 9);
  bytes.replace(stored_message::kToNameOffset, std::min<std::size_t>(to_name.size(), 35), to_name,
                0, 35);
  bytes[stored_message::kAttributeOffset] = static_cast<char>(attribute & 0xFF);
  bytes[stored_message::kAttributeOffset + 1] = static_cast<char>(attribute >> 8);
  return bytes + text;
}

struct ChildResult {
  int ExitCode = -1;
  std::string Output;
};

// Runs body in a child process and collects its standard output (console
// text arrives as UTF-8 in the C locale) and its exit code; a body that
// returns gives exit code 0.
inline ChildResult RunInChild(const std::function<void()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    body();
    platform::ConsoleFlush();
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    result.Output.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vornik::testing

#endif  // SELECTOR_TEST_HELPERS_H_

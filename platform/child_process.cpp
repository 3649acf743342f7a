#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kDosFileNotFound = 2;
constexpr int kDosAccessDenied = 5;

bool HasSeparator(std::string_view word) { return word.find_first_of("\\/") != std::string_view::npos; }

// The descriptor of the child's standard input, or -1 with *dos_error set.
int OpenStdin(std::string_view name, int* dos_error) {
  std::string host = HostPath(name);
  if (host.empty() || host.find('\0') != std::string::npos) {
    *dos_error = kDosFileNotFound;
    return -1;
  }
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *dos_error = DosErrorFromErrno(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    *dos_error = kDosAccessDenied;
    return -1;
  }
  return fd;
}

// A child whose end cannot be learnt counts as failed (status 255): its
// message must not pass for delivered.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 255;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

ChildOutcome RunChild(std::string_view program, const std::vector<std::string>& args,
                      std::string_view stdin_file) {
  ConsoleFlush();
  ChildOutcome outcome;
  std::string word(program);
  if (word.empty() || word.find('\0') != std::string::npos) {
    outcome.StartError = kDosFileNotFound;
    return outcome;
  }
  std::string path = HasSeparator(word) ? HostPath(word) : word;
  std::vector<char*> argv;
  argv.push_back(word.data());
  std::vector<std::string> arg_copies(args);
  for (std::string& a : arg_copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  int dos_error = 0;
  int input = OpenStdin(stdin_file, &dos_error);
  if (input < 0) {
    outcome.StartError = dos_error;
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  pid_t pid = 0;
  int error = HasSeparator(word)
                  ? posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                  : posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(input);
  if (error != 0) {
    outcome.StartError = DosErrorFromErrno(error);
    return outcome;
  }
  outcome.Status = WaitFor(pid);
  return outcome;
}

}  // namespace platform

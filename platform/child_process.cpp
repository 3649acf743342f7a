#include "platform/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

extern char** environ;

namespace platform {
namespace {

bool HasSeparator(std::string_view word) {
  return word.find_first_of("\\/") != std::string_view::npos;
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
  // OpenFile refuses a folder, FIFO or device, which could never end.
  int input = OpenFile(stdin_file, kOpenRead, &dos_error);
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

#include "tests/support/run_in_child.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <utility>

#include "platform/console.h"

namespace test_support {
namespace {

constexpr const char* kChildProgramVariable = "ZELTA_TEST_CHILD_PROGRAM";

std::map<std::string, ChildProgram>& ChildPrograms() {
  static std::map<std::string, ChildProgram> programs;
  return programs;
}

// Forks; the child gets standard output on a pipe and the env entries, then
// runs child (which must not return). The parent collects the output.
ChildResult Fork(const std::vector<std::string>& env, const std::function<void()>& child) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    child();
    _exit(127);
  }
  close(fds[1]);
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
    result.Output.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.ExitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body, const std::vector<std::string>& env) {
  return Fork(env, [&] {
    body();
    platform::ConsoleFlush();
    _exit(0);
  });
}

bool RegisterChildProgram(const char* name, ChildProgram program) {
  return ChildPrograms().emplace(name, program).second;
}

ChildResult RunChildProgram(const std::vector<std::string>& wrapper, const std::string& name,
                            std::vector<std::string> env) {
  std::vector<std::string> words = wrapper;
  words.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
  env.push_back(std::string(kChildProgramVariable) + "=" + name);
  return Fork(env, [&] {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
  });
}

int RunChildProgramIfAsked() {
  const char* name = getenv(kChildProgramVariable);
  if (name == nullptr) return -1;
  auto found = ChildPrograms().find(name);
  if (found == ChildPrograms().end()) return 127;
  int code = found->second();
  platform::ConsoleFlush();
  return code;
}

}  // namespace test_support

// Starting a child program with an argument vector (never through a shell)
// and waiting for it.
#ifndef PLATFORM_CHILD_PROCESS_H_
#define PLATFORM_CHILD_PROCESS_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ChildOutcome {
  // 0 when the program was started; otherwise the DOS error number of the
  // failed start (a missing program gives 2).
  int StartError = 0;
  // The exit status; 128 + the signal number when a signal ended it.
  int Status = 0;
};

// Runs program with args (argv[1]...) and the named file as standard input;
// standard output and error are the caller's. A program word with a '/' or
// '\' is a DOS-form name (HostPath); one without is looked up on PATH.
// Standard output is flushed before the start.
ChildOutcome RunChild(std::string_view program, const std::vector<std::string>& args,
                      std::string_view stdin_file);

}  // namespace platform

#endif  // PLATFORM_CHILD_PROCESS_H_

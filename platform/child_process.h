// Starting a child program with an argument vector (never through a shell)
// and waiting for it, for at most a given time.
#ifndef PLATFORM_CHILD_PROCESS_H_
#define PLATFORM_CHILD_PROCESS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How much of the child's standard error the outcome keeps.
inline constexpr std::size_t kKeptErrorOutput = 4096;

struct ChildOutcome {
  // 0 when the program was started; otherwise the DOS error number of the
  // failed start (a missing program gives 2).
  int StartError = 0;
  // The exit status; 128 + the signal number when a signal ended it.
  int Status = 0;
  // The child and its process group were killed: it ran past the time
  // allowed, or a stop was asked for (StopRequested) and it did not end
  // within a second.
  bool TimedOut = false;
  bool Stopped = false;
  // Processes of the child's group were still there when it ended: they may
  // still read its standard input.
  bool GroupOutlived = false;
  // The first kKeptErrorOutput bytes the child wrote to its standard error.
  std::string ErrorOutput;
};

// A program word as a child is started from. Path is resolved when the
// value is made (FindChildProgram) and stays as it was: a caller that starts
// the same program many times finds it once, and again only when a start
// says it is missing.
struct ChildProgram {
  std::string Word;  // argv[0], as the configuration gives it
  // The host path; the word itself when it is looked up on PATH at each
  // start (OnPath).
  std::string Path;
  bool OnPath = false;
};

// A word with a '/' or '\' is a DOS-form name (HostPath); one without is
// looked up on PATH.
ChildProgram FindChildProgram(std::string_view word);

// Runs program with args (argv[1]...) and stdin_fd as its standard input
// (read from the descriptor's offset; the caller keeps the descriptor), in a
// process group of its own (a terminal's Ctrl-C reaches only us, and a kill
// reaches the child's own children too). Standard output is the caller's;
// standard error goes through a pipe and is passed on to ours as it comes.
// timeout_seconds > 0 limits the wait. Standard output is flushed before the
// start.
ChildOutcome RunChild(const ChildProgram& program, const std::vector<std::string>& args,
                      int stdin_fd, int timeout_seconds = 0);

// The same with the program found now and the named file as standard input;
// a folder, FIFO or device there is refused, for it could never end.
ChildOutcome RunChild(std::string_view program, const std::vector<std::string>& args,
                      std::string_view stdin_file, int timeout_seconds = 0);

}  // namespace platform

#endif  // PLATFORM_CHILD_PROCESS_H_

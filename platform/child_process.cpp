#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"
#include "platform/stop_signal.h"

extern char** environ;

namespace platform {
namespace {

// How often the wait looks at the clock and the stop request when the child
// is silent: short enough for the one second a stop allows.
constexpr int kPollMilliseconds = 50;
// After a stop request the child gets this long to finish its message.
constexpr std::int64_t kStopGraceMilliseconds = 1000;
// A child that ended may leave children holding the pipe: what they write
// later is not waited for.
constexpr std::int64_t kDrainMilliseconds = 200;

bool HasSeparator(std::string_view word) {
  return word.find_first_of("\\/") != std::string_view::npos;
}

std::int64_t NowMilliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int StatusOf(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// True once the child was reaped (*status set); a child whose end cannot be
// learnt counts as failed (status 255): its message must not pass for
// delivered.
bool Reaped(pid_t pid, int options, int* status) {
  int raw = 0;
  for (;;) {
    pid_t got = waitpid(pid, &raw, options);
    if (got == pid) {
      *status = StatusOf(raw);
      return true;
    }
    if (got == 0) return false;
    if (errno != EINTR) {
      *status = 255;
      return true;
    }
  }
}

// Passes the bytes on to our standard error and keeps the first of them.
void PassOn(const char* bytes, std::size_t count, std::string* kept) {
  if (kept->size() < kKeptErrorOutput)
    kept->append(bytes, std::min(count, kKeptErrorOutput - kept->size()));
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(STDERR_FILENO, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // our own standard error gone: the child goes on
    done += static_cast<std::size_t>(n);
  }
}

// Reads what the pipe holds now; false at its end.
bool ReadPipe(int fd, std::string* kept) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      PassOn(buffer, static_cast<std::size_t>(n), kept);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

void CloseWriter(int* fd) {
  if (*fd < 0) return;
  close(*fd);
  *fd = -1;
}

// A descriptor that becomes readable when the child ends, so that the wait
// wakes at once; -1 on kernels without one (the wait then looks every
// kPollMilliseconds).
int ChildEndDescriptor(pid_t pid) {
  long fd = syscall(SYS_pidfd_open, pid, 0);
  return fd < 0 ? -1 : static_cast<int>(fd);
}

// Waits for the child, relaying its standard error, until it ends, its time
// runs out or a stop it does not obey within a second; then kills its group.
// *pipe_writer is the pipe's write end, closed here: while the child's end
// can be watched it stays open until then, for the pipe's end would wake
// the wait once more just before the child's (a switch a message).
void Supervise(pid_t pid, int error_pipe, int* pipe_writer, int timeout_seconds,
               ChildOutcome* outcome) {
  const std::int64_t start = NowMilliseconds();
  const std::int64_t deadline =
      timeout_seconds > 0 ? start + static_cast<std::int64_t>(timeout_seconds) * 1000 : -1;
  std::int64_t stop_deadline = -1;
  bool pipe_open = true;
  const int child_end = ChildEndDescriptor(pid);
  if (child_end < 0) CloseWriter(pipe_writer);
  // With the child's end watched, it is looked for only once that says so
  // (or a round ends without it).
  bool look = child_end < 0;
  for (;;) {
    if (look && Reaped(pid, WNOHANG, &outcome->Status)) break;
    const std::int64_t now = NowMilliseconds();
    if (stop_deadline < 0 && StopRequested()) stop_deadline = now + kStopGraceMilliseconds;
    const bool timed_out = deadline >= 0 && now >= deadline;
    const bool stopped = stop_deadline >= 0 && now >= stop_deadline;
    if (timed_out || stopped) {
      kill(-pid, SIGKILL);
      Reaped(pid, 0, &outcome->Status);
      outcome->TimedOut = timed_out;
      outcome->Stopped = !timed_out;
      break;
    }
    struct pollfd fds[2] = {{pipe_open ? error_pipe : -1, POLLIN, 0}, {child_end, POLLIN, 0}};
    // EINTR (a stop signal) only ends this round early.
    const int ready = poll(fds, 2, kPollMilliseconds);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0)
      pipe_open = ReadPipe(error_pipe, &outcome->ErrorOutput);
    look = child_end < 0 || ready <= 0 || fds[1].revents != 0;
  }
  if (child_end >= 0) close(child_end);
  CloseWriter(pipe_writer);
  const std::int64_t drain_end = NowMilliseconds() + kDrainMilliseconds;
  while (pipe_open) {
    const std::int64_t left = drain_end - NowMilliseconds();
    if (left <= 0) break;
    struct pollfd fds = {error_pipe, POLLIN, 0};
    int ready = poll(&fds, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    pipe_open = ReadPipe(error_pipe, &outcome->ErrorOutput);
  }
}

}  // namespace

ChildProgram FindChildProgram(std::string_view word) {
  ChildProgram program;
  program.Word = word;
  program.OnPath = !HasSeparator(word);
  program.Path = program.OnPath ? program.Word : HostPath(word);
  return program;
}

ChildOutcome RunChild(const ChildProgram& program, const std::vector<std::string>& args,
                      int stdin_fd, int timeout_seconds) {
  ConsoleFlush();
  ChildOutcome outcome;
  if (program.Word.empty() || program.Word.find('\0') != std::string::npos ||
      program.Path.find('\0') != std::string::npos) {
    outcome.StartError = kDosFileNotFound;
    return outcome;
  }
  std::vector<char*> argv;
  std::string word = program.Word;
  argv.push_back(word.data());
  std::vector<std::string> arg_copies(args);
  for (std::string& a : arg_copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    outcome.StartError = DosErrorFromErrno(errno);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error_pipe[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const char* path = program.Path.c_str();
  int error = program.OnPath ? posix_spawnp(&pid, path, &actions, &attributes, argv.data(), environ)
                             : posix_spawn(&pid, path, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    close(error_pipe[1]);
    close(error_pipe[0]);
    outcome.StartError = DosErrorFromErrno(error);
    return outcome;
  }
  fcntl(error_pipe[0], F_SETFL, O_NONBLOCK);
  Supervise(pid, error_pipe[0], &error_pipe[1], timeout_seconds, &outcome);
  close(error_pipe[0]);
  // The group's id stays taken while any member is left (EPERM: one that
  // changed its user).
  outcome.GroupOutlived = kill(-pid, 0) == 0 || errno == EPERM;
  return outcome;
}

ChildOutcome RunChild(std::string_view program, const std::vector<std::string>& args,
                      std::string_view stdin_file, int timeout_seconds) {
  ChildOutcome outcome;
  if (program.empty() || program.find('\0') != std::string_view::npos) {
    outcome.StartError = kDosFileNotFound;
    return outcome;
  }
  int dos_error = 0;
  // OpenFile refuses a folder, FIFO or device, which could never end.
  const int input = OpenFile(stdin_file, kOpenRead, &dos_error);
  if (input < 0) {
    outcome.StartError = dos_error;
    return outcome;
  }
  outcome = RunChild(FindChildProgram(program), args, input, timeout_seconds);
  close(input);
  return outcome;
}

}  // namespace platform

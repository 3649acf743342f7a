#include "tests/e2e/kill_point.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace e2e {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

// Calls that change nothing on disk run on without a stop: a run makes
// thousands of them, and a stop costs tens of microseconds. Every other call
// stops before it runs (the exit among them), so a change made by one call
// is looked at before the next.
constexpr long kUnstopped[] = {
    SYS_read,
    SYS_pread64,
    SYS_readv,
    SYS_close,
    SYS_futex,
    SYS_mmap,
    SYS_mprotect,
    SYS_munmap,
    SYS_brk,
    SYS_madvise,
    SYS_clock_gettime,
    SYS_clock_nanosleep,
    SYS_nanosleep,
    SYS_newfstatat,
    SYS_fstat,
    SYS_statx,
    SYS_statfs,
    SYS_fstatfs,
    SYS_faccessat,
    SYS_readlinkat,
    SYS_lseek,
    SYS_getdents64,
    SYS_fcntl,
    SYS_flock,
    SYS_rt_sigaction,
    SYS_rt_sigprocmask,
    SYS_rt_sigreturn,
    SYS_sched_yield,
    SYS_getpid,
    SYS_gettid,
    SYS_getrandom,
    SYS_uname,
    SYS_prlimit64,
    SYS_set_tid_address,
    SYS_set_robust_list,
    SYS_rseq,
    SYS_execve,
#if defined(__x86_64__)
    SYS_stat,
    SYS_lstat,
    SYS_access,
    SYS_readlink,
    SYS_arch_prctl,
#endif
};

// Installs the filter that stops the calls not in kUnstopped for the tracer;
// writes to standard output and error (the console's progress) run on too.
bool StopAtChangingCalls() {
  constexpr unsigned kCount = sizeof kUnstopped / sizeof kUnstopped[0];
  constexpr unsigned kTraceAt = kCount + 7, kAllowAt = kCount + 8;
  struct sock_filter program[kCount + 9];
  unsigned n = 0;
  // A jump from instruction n counts from the one after it.
  auto jump_to = [&n](unsigned at) { return static_cast<__u8>(at - n - 1); };
  auto add = [&program, &n](struct sock_filter instruction) { program[n++] = instruction; };
  add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)));
  add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, jump_to(kTraceAt)));
  add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)));
  for (long call : kUnstopped)
    add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), jump_to(kAllowAt), 0));
  add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, jump_to(kTraceAt)));
  // The low word of the descriptor (both machines are little-endian).
  add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])));
  add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, jump_to(kAllowAt), 0));
  add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 2, jump_to(kAllowAt), 0));
  add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
  add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  struct sock_fprog filter = {static_cast<unsigned short>(n), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// In the forked child: Start's standard files, then stopped at the exec for
// the tracer. Only async-signal-safe calls, as the test may have threads.
[[noreturn]] void ExecTraced(char* const* argv, char* const* envp, const char* cwd,
                             const char* out_path) {
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
      chdir(cwd) != 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || !StopAtChangingCalls())
    _exit(127);
  if (in > 2) close(in);
  if (out > 2) close(out);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Waits for the next stop of any thread of the traced program. False once
// the program itself has ended (status is then its wait status).
bool NextStop(pid_t pid, pid_t* stopped, int* status) {
  for (;;) {
    const pid_t tid = waitpid(-1, status, __WALL);
    if (tid < 0 && errno == EINTR) continue;
    if (tid < 0) return false;
    if (WIFSTOPPED(*status)) {
      *stopped = tid;
      return true;
    }
    if (tid == pid) return false;  // other threads' ends need nothing
  }
}

// The signal to pass on when the stopped thread goes on: none for the
// tracer's own stops (the filter's and other events, a new thread's first
// SIGSTOP).
int SignalToDeliver(int status) {
  const int signal = WSTOPSIG(status);
  if ((status >> 16) != 0 || signal == SIGSTOP) return 0;
  return signal;
}

}  // namespace

KillPointRun RunToKillPoint(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::map<std::string, std::string>& env,
                            const std::function<bool()>& at_point) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env_strings = EnvironmentWith(env);
  std::vector<char*> argp, envp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string out_path = cwd + "/.e2e-output";

  KillPointRun run;
  run.Pid = fork();
  if (run.Pid < 0) return run;
  if (run.Pid == 0) ExecTraced(argp.data(), envp.data(), cwd.c_str(), out_path.c_str());
  int status = 0;
  pid_t stopped = run.Pid;
  bool running = NextStop(run.Pid, &stopped, &status);
  if (running)
    ptrace(PTRACE_SETOPTIONS, run.Pid, nullptr,
           PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
  int deliver = 0;  // the exec's SIGTRAP of the first stop is the tracer's
  while (running) {
    if (!run.Killed && at_point()) {
      kill(run.Pid, SIGKILL);
      run.Killed = true;
    }
    ptrace(PTRACE_CONT, stopped, nullptr, deliver);
    running = NextStop(run.Pid, &stopped, &status);
    deliver = SignalToDeliver(status);
  }
  run.Result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Result.Output = ReadFile(out_path);
  unlink(out_path.c_str());
  return run;
}

}  // namespace e2e

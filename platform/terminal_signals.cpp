#include "platform/terminal_signals.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_ending = 0;

extern "C" void NoteResize(int) { g_resized = 1; }

extern "C" void NoteEnding(int sig) {
  if (g_ending == 0) g_ending = sig;
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the blocked read must come back
  sigaction(sig, &action, nullptr);
}

void MaskWatched(int how) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  sigprocmask(how, &set, nullptr);
}

}  // namespace

void HoldTerminalSignals() { MaskWatched(SIG_BLOCK); }
void ReleaseTerminalSignals() { MaskWatched(SIG_UNBLOCK); }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool TerminalSize(int* width, int* height) {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  *width = size.ws_col;
  *height = size.ws_row;
  return true;
}

void WatchTerminalSignals() {
  g_resized = 0;
  g_ending = 0;
  SetHandler(SIGWINCH, NoteResize);
  for (int sig : kEndingSignals) SetHandler(sig, NoteEnding);
  // Raw input never makes a stop signal; one sent from outside would stop
  // the program with the terminal in screen mode.
  SetHandler(SIGTSTP, SIG_IGN);
}

void StopWatchingTerminalSignals() {
  SetHandler(SIGWINCH, SIG_DFL);
  for (int sig : kEndingSignals) SetHandler(sig, SIG_DFL);
  SetHandler(SIGTSTP, SIG_DFL);
  g_resized = 0;
  g_ending = 0;
}

bool TakeResize() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

int EndingSignal() { return g_ending; }

bool InputEnded() {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  // Readable with nothing to read is the end of the input.
  int waiting = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0;
}

bool SignalNoted() { return g_resized != 0 || g_ending != 0; }

}  // namespace platform

#include "platform/terminal_signals.h"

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

}  // namespace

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

}  // namespace platform

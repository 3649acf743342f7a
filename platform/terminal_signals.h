// What the full-screen program needs of the host around its terminal:
// whether standard output is one, its size, and the signals that resize or
// take it away. The handlers only note the signal in a flag, so nothing
// that is unsafe in a handler (curses, stdio, allocation) runs there; the
// program looks at the flags between reads.
#ifndef PLATFORM_TERMINAL_SIGNALS_H_
#define PLATFORM_TERMINAL_SIGNALS_H_

namespace platform {

bool StandardOutputIsTerminal();

// Columns (width) and rows (height) of the terminal on standard output; false when the
// host does not say.
bool TerminalSize(int* width, int* height);

// Installs the noting handlers for SIGWINCH and for SIGHUP, SIGINT,
// SIGTERM and SIGQUIT, without SA_RESTART, so that a blocked read returns
// EINTR and the flags are looked at at once; SIGTSTP is ignored meanwhile.
void WatchTerminalSignals();
// Puts the default actions back and clears the flags.
void StopWatchingTerminalSignals();

// Holds the watched signals back while output goes to the terminal, so
// that no write is cut short; they arrive when released.
void HoldTerminalSignals();
void ReleaseTerminalSignals();

// True when standard input is hung up, failing or at its end; false when a
// read that came back with nothing was only cut short.
bool InputEnded();

// True while a noted signal waits to be taken (a read that failed then
// failed because of it, whatever errno says).
bool SignalNoted();
// True once after each SIGWINCH.
bool TakeResize();
// The first of the signals that end the screen, or 0.
int EndingSignal();

}  // namespace platform

#endif  // PLATFORM_TERMINAL_SIGNALS_H_

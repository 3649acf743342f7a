// The real terminal, through ncursesw: CP866 glyphs, the 16 text-mode
// colours (or bold, underline and reverse video without colours), keys,
// the mouse, resizing and the loss of the terminal. The terminal is put
// back as it was when the object goes and when the process exits; the
// signals that end the program are reported as cmTerminalLost, and the
// terminal is put back by the normal path.
#ifndef TUI_NCURSES_TERMINAL_H_
#define TUI_NCURSES_TERMINAL_H_

#include <memory>

#include "tui/terminal.h"

namespace tui {

enum class TerminalProblem { kNone, kNotATerminal, kUnknownType };

struct OpenedTerminal {
  std::unique_ptr<Terminal> Opened;  // null unless Problem is kNone
  TerminalProblem Problem = TerminalProblem::kNone;
};

// Only one may exist at a time. Nothing is written to the terminal when a
// problem is reported.
OpenedTerminal OpenNcursesTerminal();

}  // namespace tui

#endif  // TUI_NCURSES_TERMINAL_H_

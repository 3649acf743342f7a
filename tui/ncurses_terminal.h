// The real terminal, through ncursesw: CP866 glyphs, the 16 text-mode
// colours, keys, the mouse and the terminal's size. The terminal is put
// back as it was when the object goes, when the process exits, and when it
// is interrupted or terminated.
#ifndef TUI_NCURSES_TERMINAL_H_
#define TUI_NCURSES_TERMINAL_H_

#include <memory>

#include "tui/terminal.h"

namespace tui {

// Only one may exist at a time.
std::unique_ptr<Terminal> MakeNcursesTerminal();

}  // namespace tui

#endif  // TUI_NCURSES_TERMINAL_H_

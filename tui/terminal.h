// What the application needs of a terminal: its size, a way to show the
// in-memory screen, and the next input event. Besides keys and the mouse,
// the terminal reports a new size (cmScreenResized, the size in Where; Size
// gives it from then on) and its own loss (cmTerminalLost), as commands.
#ifndef TUI_TERMINAL_H_
#define TUI_TERMINAL_H_

#include "tui/event.h"
#include "tui/geometry.h"
#include "tui/screen.h"

namespace tui {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Columns and rows.
  virtual Point Size() const = 0;
  // False on a terminal without colours, which shows attributes as bold,
  // underline and reverse video only.
  virtual bool HasColors() const { return true; }
  virtual void Show(const Screen& screen) = 0;
  // Waits for the next key or mouse event.
  virtual Event NextEvent() = 0;
};

}  // namespace tui

#endif  // TUI_TERMINAL_H_

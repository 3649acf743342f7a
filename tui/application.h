// The application: the root group, covering the terminal. It owns the
// in-memory screen and runs a modal view's event loop.
#ifndef TUI_APPLICATION_H_
#define TUI_APPLICATION_H_

#include <deque>
#include <string>
#include <string_view>

#include "tui/group.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace tui {

class Application : public Group {
 public:
  // The terminal must outlive the application.
  explicit Application(Terminal& terminal);

  Screen& GetScreenBuffer() { return screen_; }
  Terminal& GetTerminal() { return terminal_; }

  // The palette maps colour numbers to attribute bytes.
  void SetPalette(std::string_view palette) { palette_.assign(palette); }
  std::string_view GetPalette() const override { return palette_; }

  // Runs the view, which must be one of this application's, as the modal
  // view until it ends; returns its end command, or cmTerminalLost when
  // the terminal went away first. A new terminal size resizes the
  // application and its views by their grow modes and redraws them.
  std::uint16_t ExecView(Group* view);
  void Resize(Point size);
  void PutEvent(const Event& event) override;
  // A queued event first, else the terminal's next one.
  Event GetEvent();

 private:
  Terminal& terminal_;
  Screen screen_;
  std::string palette_;
  std::deque<Event> pending_;
};

}  // namespace tui

#endif  // TUI_APPLICATION_H_

// The application: the root group, covering the terminal. It owns the
// in-memory screen, runs a modal view's event loop, and reports the
// system's critical errors on the bottom line.
#ifndef TUI_APPLICATION_H_
#define TUI_APPLICATION_H_

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "tui/group.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace tui {

// Texts of the critical-error line: one message per system error code
// (%c stands for the drive letter) and the prompt with ~highlights~.
struct CriticalErrorTexts {
  std::array<std::string_view, 16> Messages;
  std::string_view Prompt;
};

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

  // Shows the message of the code on the bottom line with the prompt and
  // waits for Enter (retry: true) or Esc (cancel: false); the line is
  // restored afterwards. Codes outside the table count as general failure.
  // A lost terminal cancels; a resize waits for the modal loop.
  bool SystemError(int code, char drive);
  void SetCriticalErrorTexts(const CriticalErrorTexts* texts) { critical_texts_ = texts; }

 private:
  void DrawCriticalLine(std::string_view message);

  Terminal& terminal_;
  Screen screen_;
  std::string palette_;
  std::deque<Event> pending_;
  const CriticalErrorTexts* critical_texts_ = nullptr;
};

}  // namespace tui

#endif  // TUI_APPLICATION_H_

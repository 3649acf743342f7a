// A terminal for tests: a fixed size, a list of events to hand out, and
// the screen as last shown. When the events run out it ends the modal run
// with Esc and counts that, so a test can tell that its script was short.
// Resizes and the loss of the terminal can be scripted too.
#ifndef TUI_SCRIPTED_TERMINAL_H_
#define TUI_SCRIPTED_TERMINAL_H_

#include <deque>
#include <initializer_list>
#include <vector>

#include "tui/terminal.h"

namespace tui {

class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal(int width, int height, bool colors = true)
      : size_{width, height}, colors_(colors), blank_(width, height) {}

  void Push(const Event& event) { events_.push_back(event); }
  void PushKeys(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) events_.push_back(Event::Key(k));
  }
  // The terminal takes the new size when the event is handed out.
  void PushResize(int width, int height) {
    Event e = Event::Message(evCommand, cmScreenResized);
    e.Where = Point{width, height};
    events_.push_back(e);
  }
  void PushLoss() { events_.push_back(Event::Message(evCommand, cmTerminalLost)); }
  int RanDry() const { return ran_dry_; }
  // Every screen shown, oldest first.
  const std::vector<Screen>& History() const { return history_; }
  const Screen& Shown() const { return history_.empty() ? blank_ : history_.back(); }

  Point Size() const override { return size_; }
  bool HasColors() const override { return colors_; }
  void Show(const Screen& screen) override { history_.push_back(screen); }
  Event NextEvent() override {
    if (events_.empty()) {
      ++ran_dry_;
      return Event::Key(kbEsc);
    }
    Event e = events_.front();
    events_.pop_front();
    if (e.What == evCommand && e.Command == cmScreenResized) size_ = e.Where;
    return e;
  }

 private:
  Point size_;
  bool colors_;
  Screen blank_;
  std::vector<Screen> history_;
  std::deque<Event> events_;
  int ran_dry_ = 0;
};

}  // namespace tui

#endif  // TUI_SCRIPTED_TERMINAL_H_

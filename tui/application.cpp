#include "tui/application.h"

#include <vector>

namespace tui {
namespace {

constexpr std::uint8_t kCriticalNormal = 0x4F;
constexpr std::uint8_t kCriticalHigh = 0x4E;
constexpr int kGeneralFailure = 12;

}  // namespace

Application::Application(Terminal& terminal)
    : Group(Rect(Point{}, terminal.Size())),
      terminal_(terminal),
      screen_(terminal.Size().X, terminal.Size().Y) {
  SetState(sfSelected, true);
  SetState(sfActive, true);
  SetState(sfFocused, true);
  SetScreen(&screen_);
}

std::uint16_t Application::ExecView(Group* view) {
  view->EndModal(0);
  view->SetState(sfModal, true);
  view->Select();
  Draw();
  while (view->EndState() == 0) {
    terminal_.Show(screen_);
    Event event = GetEvent();
    if (event.What == evCommand && event.Command == cmScreenResized) {
      Resize(event.Where);
    } else if (event.What == evCommand && event.Command == cmTerminalLost) {
      view->EndModal(cmTerminalLost);
    } else {
      view->HandleEvent(event);
    }
  }
  view->SetState(sfModal, false);
  return view->EndState();
}

void Application::Resize(Point size) {
  screen_ = Screen(size.X, size.Y);
  ChangeBounds(Rect(Point{}, size));
  Draw();
}

void Application::PutEvent(const Event& event) { pending_.push_back(event); }

Event Application::GetEvent() {
  if (!pending_.empty()) {
    Event event = pending_.front();
    pending_.pop_front();
    return event;
  }
  return terminal_.NextEvent();
}

void Application::DrawCriticalLine(std::string_view message) {
  int y = screen_.Height() - 1;
  int w = screen_.Width();
  for (int x = 0; x < w; ++x) screen_.Put(x, y, Cell{' ', kCriticalNormal});
  for (int x = 0; x < static_cast<int>(message.size()) && x + 1 < w; ++x)
    screen_.Put(
        x + 1, y,
        Cell{static_cast<unsigned char>(message[static_cast<std::size_t>(x)]), kCriticalNormal});
  std::string_view prompt = critical_texts_->Prompt;
  int shown = 0;
  for (char c : prompt)
    if (c != '~') ++shown;
  int x = w - 1 - shown;
  bool high = false;
  for (char c : prompt) {
    if (c == '~') {
      high = !high;
      continue;
    }
    screen_.Put(x++, y,
                Cell{static_cast<unsigned char>(c), high ? kCriticalHigh : kCriticalNormal});
  }
}

bool Application::SystemError(int code, char drive) {
  if (critical_texts_ == nullptr) return false;
  if (code < 0 || code >= static_cast<int>(critical_texts_->Messages.size()))
    code = kGeneralFailure;
  std::string message(critical_texts_->Messages[static_cast<std::size_t>(code)]);
  std::size_t at = message.find("%c");
  if (at != std::string::npos) message.replace(at, 2, 1, drive);

  int y = screen_.Height() - 1;
  std::vector<Cell> saved;
  for (int x = 0; x < screen_.Width(); ++x) saved.push_back(screen_.At(x, y));
  bool cursor = screen_.CursorVisible;
  screen_.CursorVisible = false;
  DrawCriticalLine(message);
  bool retry = false;
  for (;;) {
    terminal_.Show(screen_);
    Event event = terminal_.NextEvent();
    if (event.What == evCommand && event.Command == cmTerminalLost) break;  // cancel
    // Kept for the modal loop, once the line is restored at the old size.
    if (event.What == evCommand && event.Command == cmScreenResized) PutEvent(event);
    if (event.What != evKeyDown) continue;
    if (event.KeyCode == kbEnter || event.KeyCode == kbEsc) {
      retry = event.KeyCode == kbEnter;
      break;
    }
  }
  for (int x = 0; x < screen_.Width(); ++x) screen_.Put(x, y, saved[static_cast<std::size_t>(x)]);
  screen_.CursorVisible = cursor;
  terminal_.Show(screen_);
  return retry;
}

}  // namespace tui

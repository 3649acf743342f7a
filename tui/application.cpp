#include "tui/application.h"

namespace tui {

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

}  // namespace tui

#include "tui/frame.h"

#include <string>

#include "tui/dialog.h"

namespace tui {
namespace {

struct Lines {
  unsigned char TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
};
constexpr Lines kDouble = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr Lines kSingle = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr unsigned char kCloseMark = 0xFE;

}  // namespace

Frame::Frame(const Rect& bounds) : View(bounds) { SetTakesBroadcasts(false); }

void Frame::Draw() {
  bool active = GetState(sfActive);
  const Lines& l = active ? kDouble : kSingle;
  std::uint8_t frame = GetColor(active ? 3 : 1);
  std::uint8_t title = GetColor(active ? 4 : 2);
  int w = Size().X;
  int h = Size().Y;
  for (int y = 0; y < h; ++y) {
    bool edge = y == 0 || y == h - 1;
    WriteChar(0, y, edge ? (y == 0 ? l.TopLeft : l.BottomLeft) : l.Vertical, frame);
    WriteChar(1, y, edge ? l.Horizontal : ' ', frame, w - 2);
    WriteChar(w - 1, y, edge ? (y == 0 ? l.TopRight : l.BottomRight) : l.Vertical, frame);
  }
  const auto* dialog = dynamic_cast<const Dialog*>(Owner());
  if (dialog == nullptr) return;
  std::string text = " " + dialog->Title() + " ";
  int room = w - 12;
  if (room > 0) {
    if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
    WriteText((w - static_cast<int>(text.size())) / 2, 0, text, title);
  }
  if (active && dialog->CanClose) {
    WriteChar(kCloseIconX, 0, '[', frame);
    WriteChar(kCloseIconX + 1, 0, kCloseMark, GetColor(5));
    WriteChar(kCloseIconX + 2, 0, ']', frame);
  }
}

void Frame::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (event.What != evMouseDown) return;
  Point p = MakeLocal(event.Where);
  const auto* dialog = dynamic_cast<const Dialog*>(Owner());
  if (p.Y == 0 && p.X >= kCloseIconX && p.X <= kCloseIconX + 2 && GetState(sfActive) &&
      dialog != nullptr && dialog->CanClose) {
    PutEvent(Event::Message(evCommand, cmClose, Owner()));
    ClearEvent(event);
  }
}

void Frame::SetState(std::uint16_t flag, bool enable) {
  View::SetState(flag, enable);
  if (flag == sfActive) DrawView();
}

}  // namespace tui

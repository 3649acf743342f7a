#include "tui/dialog.h"

#include <memory>

#include "tui/frame.h"

namespace tui {
namespace {

std::string DefaultDialogPalette() {
  std::string palette;
  for (int k = 1; k <= 32; ++k) palette += static_cast<char>(31 + k);
  return palette;
}

}  // namespace

Dialog::Dialog(const Rect& bounds, std::string_view title)
    : Group(bounds), title_(title), palette_(DefaultDialogPalette()) {
  Options |= ofSelectable;
  Insert(std::make_unique<Frame>(Rect(Point{}, Size())))->GrowMode = gfGrowHiX | gfGrowHiY;
}

void Dialog::SetState(std::uint16_t flag, bool enable) {
  Group::SetState(flag, enable);
  if (flag == sfSelected) SetState(sfActive, enable);
}

void Dialog::HandleEvent(Event& event) {
  Group::HandleEvent(event);
  if (event.What == evKeyDown) {
    switch (event.KeyCode) {
      case kbTab:
        FocusNext(false);
        ClearEvent(event);
        break;
      case kbShiftTab:
        FocusNext(true);
        ClearEvent(event);
        break;
      case kbEsc:
        PutEvent(Event::Message(evCommand, cmCancel, nullptr));
        ClearEvent(event);
        break;
      default:
        break;
    }
  } else if (event.What == evCommand && GetState(sfModal)) {
    bool mine = event.Info == nullptr || event.Info == this;
    if ((event.Command == cmClose && CanClose && mine) || event.Command == cmCancel) {
      EndModal(cmCancel);
      ClearEvent(event);
    }
  }
}

}  // namespace tui

#include "tui/label.h"

#include "tui/group.h"
#include "tui/keys.h"

namespace tui {

unsigned char HotKey(std::string_view text) {
  std::size_t at = text.find('~');
  if (at == std::string_view::npos || at + 1 >= text.size()) return 0;
  return HotKeyUpper(static_cast<unsigned char>(text[at + 1]));
}

Label::Label(const Rect& bounds, std::string_view text, View* link)
    : View(bounds), text_(text), hot_key_(HotKey(text_)), link_(link) {
  Options |= ofPreProcess | ofPostProcess;
}

void Label::Draw() {
  std::uint8_t normal = GetColor(light_ ? 2 : 1);
  std::uint8_t high = GetColor(light_ ? 4 : 3);
  WriteChar(0, 0, ' ', normal, Size().X);
  WriteCText(1, 0, text_, normal, high);
}

void Label::SelectLink() {
  if (link_ != nullptr && (link_->Options & ofSelectable) != 0) link_->Select();
}

void Label::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (event.What == evMouseDown) {
    SelectLink();
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    unsigned char c = hot_key_;
    if (c == 0) return;
    bool by_alt = GetAltCode(c) == event.KeyCode;
    bool by_char = Owner() != nullptr && Owner()->CurrentPhase() == Phase::PostProcess &&
                   HotKeyUpper(event.CharCode()) == c;
    if (by_alt || by_char) {
      SelectLink();
      ClearEvent(event);
    }
  } else if (event.What == evBroadcast && link_ != nullptr && event.Info == link_ &&
             (event.Command == cmReceivedFocus || event.Command == cmReleasedFocus)) {
    // Every label hears every focus change; only those whose link gained or
    // lost the focus (the sender) need drawing.
    bool light = link_->GetState(sfFocused);
    if (light != light_) {
      light_ = light;
      DrawView();
    }
  }
}

}  // namespace tui

// A one-line label with an optional linked view: highlighted while the
// link has the focus; a click on it, or Alt with its ~hotkey~, selects the
// link. The text is CP866, with tildes around the highlighted pieces.
#ifndef TUI_LABEL_H_
#define TUI_LABEL_H_

#include <string>
#include <string_view>

#include "tui/view.h"

namespace tui {

// The upper-cased character after the first tilde; 0 when there is none.
unsigned char HotKey(std::string_view text);

class Label : public View {
 public:
  Label(const Rect& bounds, std::string_view text, View* link);

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text) {
    text_.assign(text);
    hot_key_ = HotKey(text_);
  }
  bool Highlighted() const { return light_; }
  View* Link() const { return link_; }

  void Draw() override;
  void HandleEvent(Event& event) override;
  // Normal text, highlighted text, normal hotkey, highlighted hotkey.
  std::string_view GetPalette() const override { return "\x07\x08\x09\x09"; }

 protected:
  bool light_ = false;

 private:
  void SelectLink();

  std::string text_;
  unsigned char hot_key_;  // HotKey(text_), looked at on every key
  View* link_;
};

}  // namespace tui

#endif  // TUI_LABEL_H_

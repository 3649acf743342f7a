// The border of a dialog: double lines while the dialog is active, single
// ones otherwise, the centred title, and the close icon in the top-left
// corner, which asks the dialog to close.
#ifndef TUI_FRAME_H_
#define TUI_FRAME_H_

#include "tui/view.h"

namespace tui {

class Frame : public View {
 public:
  explicit Frame(const Rect& bounds);

  void Draw() override;
  void HandleEvent(Event& event) override;
  void SetState(std::uint16_t flag, bool enable) override;
  // Passive frame, passive title, active frame, active title, icon.
  std::string_view GetPalette() const override { return "\x01\x01\x02\x02\x03"; }

  static constexpr int kCloseIconX = 2;  // "[■]" covers columns 2 to 4
};

}  // namespace tui

#endif  // TUI_FRAME_H_

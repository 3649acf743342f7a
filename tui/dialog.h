// A dialog window: a group with a frame. Tab and Shift+Tab move the focus
// through its selectable views, Esc or the frame's close icon end it with
// the cancel command while it runs modally.
#ifndef TUI_DIALOG_H_
#define TUI_DIALOG_H_

#include <string>
#include <string_view>

#include "tui/group.h"

namespace tui {

class Frame;

class Dialog : public Group {
 public:
  Dialog(const Rect& bounds, std::string_view title);

  const std::string& Title() const { return title_; }
  bool CanClose = true;  // the frame shows the close icon

  // Replaces the palette (default: 32 entries mapping colour k to 31 + k of
  // the application palette).
  void SetPalette(std::string_view palette) { palette_.assign(palette); }
  std::string_view GetPalette() const override { return palette_; }

  void HandleEvent(Event& event) override;
  void SetState(std::uint16_t flag, bool enable) override;

 private:
  std::string title_;
  std::string palette_;
};

}  // namespace tui

#endif  // TUI_DIALOG_H_

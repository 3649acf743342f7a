// A scroll bar: vertical when one column wide, else horizontal. Its value
// moves between Min and Max by arrow and page steps; every change of the
// value is broadcast to the owner as cmScrollBarChanged.
#ifndef TUI_SCROLL_BAR_H_
#define TUI_SCROLL_BAR_H_

#include "tui/view.h"

namespace tui {

class ScrollBar : public View {
 public:
  explicit ScrollBar(const Rect& bounds);

  int Value() const { return value_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int PageStep() const { return page_step_; }
  int ArrowStep() const { return arrow_step_; }
  bool Vertical() const { return Size().X == 1; }

  void SetParams(int value, int min, int max, int page_step, int arrow_step);
  void SetValue(int value) { SetParams(value, min_, max_, page_step_, arrow_step_); }
  void SetRange(int min, int max) { SetParams(value_, min, max, page_step_, arrow_step_); }
  void SetStep(int page_step, int arrow_step) {
    SetParams(value_, min_, max_, page_step, arrow_step);
  }

  void Draw() override;
  void HandleEvent(Event& event) override;
  // Page area, arrows, indicator.
  std::string_view GetPalette() const override { return "\x04\x05\x05"; }

 private:
  int Length() const;
  int IndicatorPos() const;
  bool HandleKey(std::uint16_t key);
  void HandleMouse(Point local);

  int value_ = 0;
  int min_ = 0;
  int max_ = 0;
  int page_step_ = 1;
  int arrow_step_ = 1;
};

}  // namespace tui

#endif  // TUI_SCROLL_BAR_H_

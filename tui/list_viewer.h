// A one-column list of Range items with a focused item, scrolled by a
// vertical bar (which follows the focus) and shifted by a horizontal bar.
// Space, Enter's stand-in, or a double click selects the focused item: the
// owner receives the broadcast cmListItemSelected from the list.
#ifndef TUI_LIST_VIEWER_H_
#define TUI_LIST_VIEWER_H_

#include <string>

#include "tui/view.h"

namespace tui {

class ScrollBar;

class ListViewer : public View {
 public:
  ListViewer(const Rect& bounds, ScrollBar* h_bar, ScrollBar* v_bar);

  int Range() const { return range_; }
  int TopItem() const { return top_item_; }
  int Focused() const { return focused_; }
  ScrollBar* HScrollBar() const { return h_bar_; }
  ScrollBar* VScrollBar() const { return v_bar_; }

  void SetRange(int range);
  // Focuses the item and scrolls it into view.
  virtual void FocusItem(int item);
  // FocusItem with the item clamped into the list.
  void FocusItemNum(int item);
  virtual void SelectItem(int item);
  virtual std::string GetText(int item) const;
  // The item shown in the "selected" colour when the list is not active.
  virtual bool IsSelected(int item) const { return item == focused_; }

  // Keeps the focused item in view and the bars' page steps at the new size.
  void ChangeBounds(const Rect& bounds) override;
  void Draw() override;
  void HandleEvent(Event& event) override;
  void SetState(std::uint16_t flag, bool enable) override;
  // Active, inactive, focused, selected, divider.
  std::string_view GetPalette() const override { return "\x1A\x1A\x1B\x1C\x1D"; }

 private:
  void SetBarSteps();
  bool HandleKey(std::uint16_t key);
  void HandleMouse(const Event& event);

  ScrollBar* h_bar_;
  ScrollBar* v_bar_;
  int range_ = 0;
  int top_item_ = 0;
  int focused_ = 0;
};

}  // namespace tui

#endif  // TUI_LIST_VIEWER_H_

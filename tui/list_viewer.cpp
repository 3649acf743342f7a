#include "tui/list_viewer.h"

#include <algorithm>

#include "tui/group.h"
#include "tui/keys.h"
#include "tui/scroll_bar.h"

namespace tui {

ListViewer::ListViewer(const Rect& bounds, ScrollBar* h_bar, ScrollBar* v_bar)
    : View(bounds), h_bar_(h_bar), v_bar_(v_bar) {
  Options |= ofSelectable | ofFirstClick;
  SetBarSteps();
}

void ListViewer::SetBarSteps() {
  if (v_bar_ != nullptr) v_bar_->SetStep(std::max(1, Size().Y - 1), 1);
  if (h_bar_ != nullptr) h_bar_->SetStep(std::max(1, Size().X), 1);
}

void ListViewer::ChangeBounds(const Rect& bounds) {
  View::ChangeBounds(bounds);
  int rows = std::max(1, Size().Y);
  top_item_ = std::clamp(top_item_, std::max(0, focused_ - rows + 1), focused_);
  SetBarSteps();
}

void ListViewer::SetRange(int range) {
  range_ = std::max(0, range);
  if (focused_ >= range_) focused_ = 0;
  if (v_bar_ != nullptr)
    v_bar_->SetParams(focused_, 0, std::max(0, range_ - 1), v_bar_->PageStep(),
                      v_bar_->ArrowStep());
  DrawView();
}

void ListViewer::FocusItem(int item) {
  focused_ = item;
  if (v_bar_ != nullptr) v_bar_->SetValue(item);
  if (item < top_item_)
    top_item_ = item;
  else if (item >= top_item_ + Size().Y)
    top_item_ = item - Size().Y + 1;
}

void ListViewer::FocusItemNum(int item) {
  if (range_ == 0) return;
  FocusItem(std::clamp(item, 0, range_ - 1));
}

void ListViewer::SelectItem(int /*item*/) {
  Message(Owner(), evBroadcast, cmListItemSelected, this);
}

std::string ListViewer::GetText(int /*item*/) const { return {}; }

void ListViewer::Draw() {
  bool active = GetState(sfSelected | sfActive);
  std::uint8_t normal = GetColor(active ? 1 : 2);
  std::uint8_t focused = GetColor(3);
  std::uint8_t selected = GetColor(4);
  int indent = h_bar_ != nullptr ? h_bar_->Value() : 0;
  for (int y = 0; y < Size().Y; ++y) {
    int item = top_item_ + y;
    std::uint8_t color = normal;
    if (active && item == focused_ && range_ > 0)
      color = focused;
    else if (item < range_ && IsSelected(item))
      color = selected;
    WriteChar(0, y, ' ', color, Size().X);
    if (item < range_) {
      std::string text = GetText(item);
      if (static_cast<int>(text.size()) > indent)
        WriteText(1, y, std::string_view(text).substr(static_cast<std::size_t>(indent)), color);
    }
  }
}

bool ListViewer::HandleKey(std::uint16_t key) {
  int item;
  if ((key & 0xFF) == ' ' && focused_ < range_) {
    SelectItem(focused_);
    item = focused_;
  } else {
    switch (CtrlToArrow(key)) {
      case kbUp:
        item = focused_ - 1;
        break;
      case kbDown:
        item = focused_ + 1;
        break;
      case kbPgUp:
        item = focused_ - Size().Y;
        break;
      case kbPgDn:
        item = focused_ + Size().Y;
        break;
      case kbHome:
        item = top_item_;
        break;
      case kbEnd:
        item = top_item_ + Size().Y - 1;
        break;
      case kbCtrlPgUp:
        item = 0;
        break;
      case kbCtrlPgDn:
        item = range_ - 1;
        break;
      default:
        return false;
    }
  }
  FocusItemNum(item);
  DrawView();
  return true;
}

void ListViewer::HandleMouse(const Event& event) {
  int item = top_item_ + MakeLocal(event.Where).Y;
  FocusItemNum(item);
  DrawView();
  if (event.DoubleClick && focused_ < range_) SelectItem(focused_);
}

void ListViewer::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (event.What == evMouseDown) {
    HandleMouse(event);
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    if (HandleKey(event.KeyCode)) ClearEvent(event);
  } else if (event.What == evBroadcast && event.Command == cmScrollBarChanged) {
    if (event.Info == v_bar_ && v_bar_ != nullptr && v_bar_->Value() != focused_) {
      FocusItemNum(v_bar_->Value());
      DrawView();
    } else if (event.Info == h_bar_ && h_bar_ != nullptr) {
      DrawView();
    }
  }
}

void ListViewer::SetState(std::uint16_t flag, bool enable) {
  View::SetState(flag, enable);
  if ((flag & (sfSelected | sfActive | sfVisible)) == 0) return;
  bool show = GetState(sfActive) && GetState(sfVisible);
  for (ScrollBar* bar : {h_bar_, v_bar_}) {
    if (bar == nullptr) continue;
    if (show)
      bar->Show();
    else
      bar->Hide();
  }
  DrawView();
}

}  // namespace tui

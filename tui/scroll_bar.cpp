#include "tui/scroll_bar.h"

#include <algorithm>

#include "tui/group.h"
#include "tui/keys.h"

namespace tui {
namespace {

struct BarChars {
  unsigned char Back, Forward, Area, Indicator, Full;
};
constexpr BarChars kVerticalChars = {0x1E, 0x1F, 0xB1, 0xFE, 0xB2};
constexpr BarChars kHorizontalChars = {0x11, 0x10, 0xB1, 0xFE, 0xB2};

}  // namespace

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) { SetTakesBroadcasts(false); }

void ScrollBar::SetParams(int value, int min, int max, int page_step, int arrow_step) {
  if (max < min) max = min;
  value = std::clamp(value, min, max);
  bool moved = value != value_;
  bool changed = moved || min != min_ || max != max_;
  value_ = value;
  min_ = min;
  max_ = max;
  page_step_ = page_step;
  arrow_step_ = arrow_step;
  if (changed) DrawView();
  if (moved) Message(Owner(), evBroadcast, cmScrollBarChanged, this);
}

int ScrollBar::Length() const { return std::max(3, Vertical() ? Size().Y : Size().X); }

// Position of the indicator between the two arrows.
int ScrollBar::IndicatorPos() const {
  long range = max_ - min_;
  if (range == 0) return 1;
  return static_cast<int>((static_cast<long>(value_ - min_) * (Length() - 3) + range / 2) / range) +
         1;
}

void ScrollBar::Draw() {
  const BarChars& c = Vertical() ? kVerticalChars : kHorizontalChars;
  std::uint8_t area = GetColor(1);
  std::uint8_t arrows = GetColor(2);
  std::uint8_t indicator = GetColor(3);
  int last = Length() - 1;
  int pos = IndicatorPos();
  for (int i = 0; i <= last; ++i) {
    unsigned char ch = max_ == min_ ? c.Full : c.Area;
    std::uint8_t attr = area;
    if (i == 0 || i == last) {
      ch = i == 0 ? c.Back : c.Forward;
      attr = arrows;
    } else if (i == pos && max_ != min_) {
      ch = c.Indicator;
      attr = indicator;
    }
    if (Vertical())
      WriteChar(0, i, ch, attr);
    else
      WriteChar(i, 0, ch, attr);
  }
}

bool ScrollBar::HandleKey(std::uint16_t key) {
  int v = value_;
  key = CtrlToArrow(key);
  if (Vertical()) {
    switch (key) {
      case kbUp:
        v -= arrow_step_;
        break;
      case kbDown:
        v += arrow_step_;
        break;
      case kbPgUp:
        v -= page_step_;
        break;
      case kbPgDn:
        v += page_step_;
        break;
      case kbCtrlPgUp:
        v = min_;
        break;
      case kbCtrlPgDn:
        v = max_;
        break;
      default:
        return false;
    }
  } else {
    switch (key) {
      case kbLeft:
        v -= arrow_step_;
        break;
      case kbRight:
        v += arrow_step_;
        break;
      case kbCtrlLeft:
        v -= page_step_;
        break;
      case kbCtrlRight:
        v += page_step_;
        break;
      case kbHome:
        v = min_;
        break;
      case kbEnd:
        v = max_;
        break;
      default:
        return false;
    }
  }
  SetValue(v);
  return true;
}

void ScrollBar::HandleMouse(Point local) {
  int at = Vertical() ? local.Y : local.X;
  int last = Length() - 1;
  int v = value_;
  if (at == 0)
    v -= arrow_step_;
  else if (at == last)
    v += arrow_step_;
  else if (at < IndicatorPos())
    v -= page_step_;
  else if (at > IndicatorPos())
    v += page_step_;
  Message(Owner(), evBroadcast, cmScrollBarClicked, this);
  SetValue(v);
}

void ScrollBar::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (event.What == evMouseDown) {
    HandleMouse(MakeLocal(event.Where));
    ClearEvent(event);
  } else if (event.What == evKeyDown && GetState(sfVisible)) {
    if (HandleKey(event.KeyCode)) ClearEvent(event);
  }
}

}  // namespace tui

#include "tui/view.h"

#include <algorithm>

#include "tui/group.h"

namespace tui {

View::View(const Rect& bounds) : bounds_(bounds) {}

View::~View() = default;

void View::SetState(std::uint16_t flag, bool enable) {
  if (enable)
    state_ = static_cast<std::uint16_t>(state_ | flag);
  else
    state_ = static_cast<std::uint16_t>(state_ & ~flag);
  if (owner_ == nullptr) return;
  if (flag == sfVisible) {
    if (owner_->Exposed()) SetState(sfExposed, enable);
    if (enable)
      DrawView();
    else
      owner_->DrawRegion(bounds_);  // uncover what lay below
  } else if (flag == sfFocused) {
    Message(owner_, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
}

Rect View::GrownBounds(Point delta) const {
  Rect r = bounds_;
  if ((GrowMode & gfGrowLoX) != 0) r.A.X += delta.X;
  if ((GrowMode & gfGrowLoY) != 0) r.A.Y += delta.Y;
  if ((GrowMode & gfGrowHiX) != 0) r.B.X += delta.X;
  if ((GrowMode & gfGrowHiY) != 0) r.B.Y += delta.Y;
  return r;
}

void View::Select() {
  if ((Options & ofSelectable) == 0 || owner_ == nullptr) return;
  if ((Options & ofTopSelect) != 0) MakeFirst();
  owner_->SetCurrent(this);
}

void View::MakeFirst() {
  if (owner_ != nullptr) owner_->MoveToTop(this);
}

void View::Draw() {
  for (int y = 0; y < Size().Y; ++y) WriteChar(0, y, ' ', GetColor(1), Size().X);
}

void View::DrawView() {
  if (!Exposed()) return;
  if (owner_ != nullptr && owner_->DrawingHeld()) {
    owner_->NoteRegion(bounds_);
    return;
  }
  if (owner_ != nullptr && owner_->Covers(this)) return;
  Draw();
  for (const View* v = this; v->owner_ != nullptr; v = v->owner_) v->owner_->DrawAbove(v);
}

void View::HandleEvent(Event& event) {
  if (event.What == evMouseDown && (state_ & sfSelected) == 0 && (Options & ofSelectable) != 0) {
    Select();
    if ((Options & ofFirstClick) == 0) ClearEvent(event);
  }
}

std::uint8_t View::GetColor(int color) const {
  for (const View* v = this; v != nullptr; v = v->owner_) {
    std::string_view palette = v->GetPalette();
    if (palette.empty()) continue;
    if (color < 1 || color > static_cast<int>(palette.size())) return kErrorAttr;
    color = static_cast<unsigned char>(palette[static_cast<std::size_t>(color - 1)]);
    if (color == 0) return kErrorAttr;
  }
  return static_cast<std::uint8_t>(color);
}

bool View::Message(View* receiver, std::uint16_t what, std::uint16_t command, const void* info) {
  if (receiver == nullptr) return false;
  Event event = Event::Message(what, command, info);
  receiver->HandleEvent(event);
  return event.What == evNothing;
}

void View::PutEvent(const Event& event) {
  if (owner_ != nullptr) owner_->PutEvent(event);
}

Point View::Origin() const {
  Point origin = bounds_.A;
  for (const View* v = owner_; v != nullptr; v = v->owner_) origin = origin + v->bounds_.A;
  return origin;
}

bool View::ContainsMouse(Point screen_point) const {
  Point p = MakeLocal(screen_point);
  return GetState(sfVisible) && p.X >= 0 && p.Y >= 0 && p.X < Size().X && p.Y < Size().Y;
}

Screen* View::GetScreen() const { return owner_ != nullptr ? owner_->GetScreen() : nullptr; }

Rect View::ClipRect() const {
  Rect clip = Rect(Point{}, Size()).Moved(Origin());
  for (const Group* g = owner_; g != nullptr; g = g->owner_) {
    clip = clip.Intersect(Rect(Point{}, g->Size()).Moved(g->Origin()));
    if (g->region_clipped_) clip = clip.Intersect(g->region_.Moved(g->Origin()));
  }
  if (const Screen* screen = GetScreen()) clip = clip.Intersect(screen->Bounds());
  return clip;
}

View::VisibleRun View::VisiblePart(int x, int y, int count) const {
  VisibleRun run;
  Screen* screen = GetScreen();
  if (screen == nullptr || count <= 0) return run;
  Rect clip = ClipRect();
  run.At = Origin() + Point{x, y};
  if (run.At.Y < clip.A.Y || run.At.Y >= clip.B.Y) return run;
  run.Target = screen;
  run.First = std::max(0, clip.A.X - run.At.X);
  run.Last = std::min(count, clip.B.X - run.At.X);
  return run;
}

void View::WriteCells(int x, int y, const Cell* cells, int count) {
  const VisibleRun run = VisiblePart(x, y, count);
  for (int i = run.First; i < run.Last; ++i) run.Target->Put(run.At.X + i, run.At.Y, cells[i]);
}

void View::WriteChar(int x, int y, unsigned char c, std::uint8_t attr, int count) {
  const VisibleRun run = VisiblePart(x, y, count);
  for (int i = run.First; i < run.Last; ++i) run.Target->Put(run.At.X + i, run.At.Y, Cell{c, attr});
}

void View::WriteText(int x, int y, std::string_view text, std::uint8_t attr) {
  const VisibleRun run = VisiblePart(x, y, static_cast<int>(text.size()));
  for (int i = run.First; i < run.Last; ++i)
    run.Target->Put(run.At.X + i, run.At.Y,
                    Cell{static_cast<unsigned char>(text[static_cast<std::size_t>(i)]), attr});
}

void View::WriteCText(int x, int y, std::string_view text, std::uint8_t normal, std::uint8_t high) {
  bool highlighted = false;
  for (char c : text) {
    if (c == '~') {
      highlighted = !highlighted;
      continue;
    }
    WriteChar(x++, y, static_cast<unsigned char>(c), highlighted ? high : normal);
  }
}

void View::SetCursor(int x, int y) {
  Screen* screen = GetScreen();
  if (screen != nullptr && GetState(sfFocused)) screen->Cursor = Origin() + Point{x, y};
}

}  // namespace tui

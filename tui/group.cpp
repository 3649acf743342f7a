#include "tui/group.h"

#include <algorithm>

namespace tui {

namespace {

// The rectangles that opaque views cover, kept few: a view inside one of
// them is hidden. Only a handful of places differ among stacked pages, so
// the check stays cheap whatever the number of views.
class CoveredPlaces {
 public:
  bool Hides(const Rect& r) const {
    for (const Rect& p : places_)
      if (p.Intersect(r) == r) return true;
    return false;
  }
  void Add(const Rect& r) {
    if (places_.size() < kMaxPlaces && !Hides(r)) places_.push_back(r);
  }

 private:
  static constexpr std::size_t kMaxPlaces = 16;
  std::vector<Rect> places_;
};

}  // namespace

Group::Group(const Rect& bounds) : View(bounds) { SetOpaque(false); }

Group::~Group() {
  // Children may talk to their owner while they go; stop that first.
  for (View* v : order_) v->owner_ = nullptr;
}

View* Group::Insert(std::unique_ptr<View> view) {
  View* v = view.get();
  owned_.push_back(std::move(view));
  order_.push_back(v);
  v->owner_ = this;
  if (v->GetState(sfVisible)) {
    if (Exposed()) v->SetState(sfExposed, true);
    v->DrawView();
    if ((v->Options & ofSelectable) != 0) ResetCurrent();
  }
  return v;
}

std::unique_ptr<View> Group::Remove(View* view) {
  auto it = std::find_if(owned_.begin(), owned_.end(),
                         [view](const std::unique_ptr<View>& p) { return p.get() == view; });
  if (it == owned_.end()) return nullptr;
  if (current_ == view) SetCurrent(nullptr);
  std::unique_ptr<View> taken = std::move(*it);
  owned_.erase(it);
  order_.erase(std::find(order_.begin(), order_.end(), view));
  view->owner_ = nullptr;
  view->state_ = static_cast<std::uint16_t>(view->state_ & ~(sfExposed | sfActive));
  DrawView();
  return taken;
}

void Group::SetCurrent(View* view) {
  if (current_ == view) return;
  // The old and the new view, their titles and bars all change at once:
  // draw their places once, when all is done.
  HoldDrawing();
  View* old = current_;
  if (old != nullptr) {
    if (GetState(sfFocused)) old->SetState(sfFocused, false);
    old->SetState(sfSelected, false);
  }
  // Set before the new view hears of it, so that a view which reacts by
  // selecting another one sees the right current view.
  current_ = view;
  if (view != nullptr) {
    view->SetState(sfSelected, true);
    if (GetState(sfFocused) && current_ == view) view->SetState(sfFocused, true);
  }
  ReleaseDrawing();
}

void Group::ResetCurrent() {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    View* v = *it;
    if (v->GetState(sfVisible) && (v->Options & ofSelectable) != 0) {
      SetCurrent(v);
      return;
    }
  }
  SetCurrent(nullptr);
}

void Group::MoveToTop(View* view) {
  auto it = std::find(order_.begin(), order_.end(), view);
  if (it == order_.end() || it + 1 == order_.end()) return;
  order_.erase(it);
  order_.push_back(view);
  view->DrawView();
}

void Group::FocusNext(bool downward) {
  if (order_.empty()) return;
  auto n = static_cast<int>(order_.size());
  auto found = std::find(order_.begin(), order_.end(), current_);
  int start = found == order_.end() ? n - 1 : static_cast<int>(found - order_.begin());
  for (int step = 1; step < n; ++step) {
    int i = downward ? (start - step + n) % n : (start + step) % n;
    View* v = order_[static_cast<std::size_t>(i)];
    if (v->GetState(sfVisible) && (v->Options & ofSelectable) != 0) {
      v->Select();
      return;
    }
  }
}

void Group::ChangeBounds(const Rect& bounds) {
  Point delta = (bounds.B - bounds.A) - Size();
  View::ChangeBounds(bounds);
  for (View* v : order_) v->ChangeBounds(v->GrownBounds(delta));
}

void Group::Draw() {
  std::vector<View*> shown;
  CoveredPlaces covered;
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    View* v = *it;
    if (!v->Exposed() || covered.Hides(v->Bounds())) continue;
    shown.push_back(v);
    if (v->Opaque()) covered.Add(v->Bounds());
  }
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->Draw();
}

bool Group::DrawingHeld() const {
  for (const Group* g = this; g != nullptr; g = g->owner_)
    if (g->held_ > 0) return true;
  return false;
}

void Group::NoteRegion(const Rect& region) {
  if (held_ == 0) {
    if (owner_ != nullptr) owner_->NoteRegion(region.Moved(Bounds().A));
    return;
  }
  for (const Rect& r : pending_)
    if (r.Intersect(region) == region) return;
  pending_.push_back(region);
}

void Group::HoldDrawing() { ++held_; }

void Group::ReleaseDrawing() {
  if (--held_ > 0) return;
  std::vector<Rect> pending;
  pending.swap(pending_);
  for (const Rect& r : pending) DrawRegion(r);
}

void Group::SetStateOfViews(std::uint16_t flag, bool enable) {
  HoldDrawing();
  std::vector<View*> views = order_;
  for (View* v : views)
    if (flag != sfExposed || v->GetState(sfVisible)) v->SetState(flag, enable);
  ReleaseDrawing();
}

void Group::DrawRegion(const Rect& region) {
  if (DrawingHeld()) {
    NoteRegion(region);
    return;
  }
  if (!Exposed()) return;
  // From the top down, until opaque views hide the whole region: what
  // lies below them (the other pages) is not looked at.
  std::vector<View*> shown;
  CoveredPlaces covered;
  for (auto it = order_.rbegin(); it != order_.rend() && !covered.Hides(region); ++it) {
    View* v = *it;
    if (!v->Exposed() || !v->Bounds().Intersects(region)) continue;
    if (covered.Hides(v->Bounds().Intersect(region))) continue;
    shown.push_back(v);
    if (v->Opaque()) covered.Add(v->Bounds());
  }
  Rect saved = region_;
  bool was_clipped = region_clipped_;
  region_ = was_clipped ? region_.Intersect(region) : region;
  region_clipped_ = true;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->Draw();
  region_ = saved;
  region_clipped_ = was_clipped;
  for (const View* v = this; v->owner_ != nullptr; v = v->owner_) v->owner_->DrawAbove(v);
}

// Both walk down from the top: the views drawn are mostly near it, and the
// pages stacked below stay out of the walk.
bool Group::Covers(const View* view) const {
  for (auto it = order_.rbegin(); it != order_.rend() && *it != view; ++it) {
    const View* v = *it;
    if (v->Exposed() && v->Opaque() && v->Bounds().Intersect(view->Bounds()) == view->Bounds())
      return true;
  }
  return false;
}

void Group::DrawAbove(const View* view) {
  if (!Exposed()) return;
  std::vector<View*> above;
  auto it = order_.rbegin();
  for (; it != order_.rend() && *it != view; ++it)
    if ((*it)->Exposed() && (*it)->Bounds().Intersects(view->Bounds())) above.push_back(*it);
  if (it == order_.rend()) return;
  for (auto a = above.rbegin(); a != above.rend(); ++a) (*a)->Draw();
}

void Group::SetState(std::uint16_t flag, bool enable) {
  View::SetState(flag, enable);
  if (flag == sfActive) {
    SetStateOfViews(sfActive, enable);
  } else if (flag == sfFocused) {
    if (current_ != nullptr) current_->SetState(sfFocused, enable);
  } else if (flag == sfExposed) {
    SetStateOfViews(sfExposed, enable);
  }
}

void Group::SetScreen(Screen* screen) {
  screen_ = screen;
  SetState(sfExposed, screen != nullptr);
}

Screen* Group::GetScreen() const { return screen_ != nullptr ? screen_ : View::GetScreen(); }

bool Group::Deliver(View* view, Event& event) {
  if (view == nullptr || event.What == evNothing) return event.What == evNothing;
  view->HandleEvent(event);
  return event.What == evNothing;
}

void Group::RoutePositional(Event& event) {
  phase_ = Phase::Focused;
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    if ((*it)->ContainsMouse(event.Where)) {
      Deliver(*it, event);
      return;
    }
  }
}

void Group::RouteFocused(Event& event) {
  // A plain copy (a memmove), walked from its end: the top first.
  const std::vector<View*> stack = order_;
  // A hidden view takes no keys: the bars of the pages below stay out.
  auto takes = [](const View* v, std::uint16_t option) {
    return (v->Options & option) != 0 && v->GetState(sfVisible);
  };
  phase_ = Phase::PreProcess;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (takes(*it, ofPreProcess) && Deliver(*it, event)) return;
  phase_ = Phase::Focused;
  if (Deliver(current_, event)) return;
  phase_ = Phase::PostProcess;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (takes(*it, ofPostProcess) && Deliver(*it, event)) return;
  phase_ = Phase::Focused;
}

void Group::RouteBroadcast(Event& event) {
  const std::vector<View*> stack = order_;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if ((*it)->TakesBroadcasts() && Deliver(*it, event)) return;
}

void Group::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (event.What == evMouseDown)
    RoutePositional(event);
  else if ((event.What & (evKeyDown | evCommand)) != 0)
    RouteFocused(event);
  else if (event.What == evBroadcast)
    RouteBroadcast(event);
}

}  // namespace tui

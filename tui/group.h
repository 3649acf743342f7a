// A group: a view that owns other views in a stacking order (the last one
// inserted lies on top), keeps one current (selected) view, and routes
// events to them.
#ifndef TUI_GROUP_H_
#define TUI_GROUP_H_

#include <memory>
#include <vector>

#include "tui/view.h"

namespace tui {

enum class Phase { Focused, PreProcess, PostProcess };

class Group : public View {
 public:
  explicit Group(const Rect& bounds);
  ~Group() override;

  // Takes ownership and puts the view on top.
  View* Insert(std::unique_ptr<View> view);
  template <typename T>
  T* Add(std::unique_ptr<T> view) {
    return static_cast<T*>(Insert(std::move(view)));
  }

  // Gives the view back to the caller; it leaves the stacking order.
  std::unique_ptr<View> Remove(View* view);

  View* Current() const { return current_; }
  // Views from the bottom of the stacking order to the top.
  const std::vector<View*>& Views() const { return order_; }
  Phase CurrentPhase() const { return phase_; }

  // Selects the next selectable view up the stacking order (wrapping from
  // the top to the bottom) or, with downward, down it.
  void FocusNext(bool downward);

  void ChangeBounds(const Rect& bounds) override;
  // Draws the views bottom to top, leaving out those that an opaque view
  // above hides whole (the stacked pages of a window).
  void Draw() override;
  // Redraws the views that reach into the rectangle (in this group's
  // coordinates), clipped to it, so that uncovering a small view does not
  // cost a drawing of every view of the group. While drawing is held, the
  // rectangle is noted and drawn on the release.
  void DrawRegion(const Rect& region);
  void HandleEvent(Event& event) override;
  void SetState(std::uint16_t flag, bool enable) override;

  // Ends a modal run of this group with the command; 0 while it runs.
  void EndModal(std::uint16_t command) { end_state_ = command; }
  std::uint16_t EndState() const { return end_state_; }

  // A root group draws into this screen (not owned).
  void SetScreen(Screen* screen);

 protected:
  Screen* GetScreen() const override;

 private:
  friend class View;
  // While a state change passes down to every view, their own redraws are
  // held back and the group is drawn once afterwards.
  // Held drawing notes the places (in this group's coordinates) that need
  // it and draws each once on the last release.
  bool DrawingHeld() const;
  void HoldDrawing();
  void ReleaseDrawing();
  void NoteRegion(const Rect& region);
  void SetStateOfViews(std::uint16_t flag, bool enable);
  void SetCurrent(View* view);
  void ResetCurrent();
  void MoveToTop(View* view);
  void DrawAbove(const View* view);
  // True when a view above this one hides all of it.
  bool Covers(const View* view) const;
  bool Deliver(View* view, Event& event);
  void RoutePositional(Event& event);
  void RouteFocused(Event& event);
  void RouteBroadcast(Event& event);

  std::vector<std::unique_ptr<View>> owned_;
  std::vector<View*> order_;
  View* current_ = nullptr;
  Phase phase_ = Phase::Focused;
  Screen* screen_ = nullptr;
  std::uint16_t end_state_ = 0;
  Rect region_;  // while DrawRegion runs, drawing stays inside it
  bool region_clipped_ = false;
  int held_ = 0;
  std::vector<Rect> pending_;
};

}  // namespace tui

#endif  // TUI_GROUP_H_

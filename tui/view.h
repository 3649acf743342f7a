// The view: a rectangle of the screen owned by a group, with state flags,
// options, a palette and event handling. Views draw into the screen of the
// root group through their owners, clipped to every owner's bounds.
#ifndef TUI_VIEW_H_
#define TUI_VIEW_H_

#include <cstdint>
#include <string_view>

#include "tui/event.h"
#include "tui/geometry.h"
#include "tui/screen.h"

namespace tui {

class Group;

// State flags.
enum : std::uint16_t {
  sfVisible = 0x0001,
  sfActive = 0x0010,
  sfSelected = 0x0020,
  sfFocused = 0x0040,
  sfModal = 0x0200,
  sfExposed = 0x0800,
};

// Options.
enum : std::uint16_t {
  ofSelectable = 0x0001,
  ofTopSelect = 0x0002,
  ofFirstClick = 0x0004,
  ofPreProcess = 0x0010,
  ofPostProcess = 0x0020,
};

// Grow modes: which edges follow the owner's lower-right corner when the
// owner changes size.
enum : std::uint8_t {
  gfGrowLoX = 0x01,
  gfGrowLoY = 0x02,
  gfGrowHiX = 0x04,
  gfGrowHiY = 0x08,
  gfGrowAll = 0x0F,
};

// The attribute shown for a colour that a palette cannot map.
inline constexpr std::uint8_t kErrorAttr = 0xCF;

class View {
 public:
  explicit View(const Rect& bounds);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Bounds in the owner's coordinates.
  const Rect& Bounds() const { return bounds_; }
  Point Size() const { return bounds_.B - bounds_.A; }
  Group* Owner() const { return owner_; }
  // Moves and sizes the view (nothing is drawn); a group also moves its
  // views by their grow modes.
  virtual void ChangeBounds(const Rect& bounds) { bounds_ = bounds; }
  // The bounds after the owner grew by delta (which may be negative);
  // shrinking and growing back gives the bounds of before.
  Rect GrownBounds(Point delta) const;
  std::uint8_t GrowMode = 0;

  std::uint16_t State() const { return state_; }
  bool GetState(std::uint16_t flags) const { return (state_ & flags) == flags; }
  virtual void SetState(std::uint16_t flag, bool enable);
  std::uint16_t Options = 0;

  void Show() {
    if (!GetState(sfVisible)) SetState(sfVisible, true);
  }
  void Hide() {
    if (GetState(sfVisible)) SetState(sfVisible, false);
  }
  bool Exposed() const { return GetState(sfExposed); }
  // True when Draw paints every cell of the bounds, so that the view hides
  // whatever lies below it (false for a group, whose views may leave gaps).
  bool Opaque() const { return opaque_; }
  // False for views that never act on a broadcast; groups pass them by.
  bool TakesBroadcasts() const { return takes_broadcasts_; }

  // Makes the view the owner's current one; a top-select view is also moved
  // to the top of the owner's stacking order.
  void Select();
  // Moves the view to the top of the owner's stacking order.
  void MakeFirst();

  virtual void Draw();
  // Draws the view and whatever lies above it, when it can be seen and its
  // owner is not in the middle of a change that redraws it whole.
  void DrawView();
  virtual void HandleEvent(Event& event);
  void ClearEvent(Event& event) {
    event.What = evNothing;
    event.Info = this;
  }

  // The palette maps this view's colour numbers (1-based) to its owner's.
  // An empty palette passes the numbers through.
  virtual std::string_view GetPalette() const { return {}; }
  // The attribute of colour number `color`, through the owner chain.
  std::uint8_t GetColor(int color) const;

  // Sends a broadcast to the view (which passes it on when it is a group);
  // true when a receiver handled it.
  static bool Message(View* receiver, std::uint16_t what, std::uint16_t command, const void* info);
  // Queues an event for the application's next turn.
  virtual void PutEvent(const Event& event);

  // Screen position of local (0, 0), and a screen point in local terms.
  Point Origin() const;
  Point MakeLocal(Point screen_point) const { return screen_point - Origin(); }
  bool ContainsMouse(Point screen_point) const;

  // Drawing in local coordinates, clipped to the view and its owners.
  void WriteChar(int x, int y, unsigned char c, std::uint8_t attr, int count = 1);
  void WriteText(int x, int y, std::string_view text, std::uint8_t attr);
  // Text with ~highlighted~ pieces in the second attribute.
  void WriteCText(int x, int y, std::string_view text, std::uint8_t normal, std::uint8_t high);
  void WriteCells(int x, int y, const Cell* cells, int count);
  // Moves the screen's cursor here while the view has the focus.
  void SetCursor(int x, int y);

 protected:
  virtual Screen* GetScreen() const;
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  void SetTakesBroadcasts(bool takes) { takes_broadcasts_ = takes; }

 private:
  friend class Group;
  Rect ClipRect() const;  // visible part, in screen coordinates
  // Where count cells written from local (x, y) land: cells First to Last - 1
  // of them are visible, from screen column At.X; none without a screen.
  struct VisibleRun {
    Screen* Target = nullptr;
    Point At;
    int First = 0;
    int Last = 0;
  };
  VisibleRun VisiblePart(int x, int y, int count) const;

  Rect bounds_;
  Group* owner_ = nullptr;
  std::uint16_t state_ = sfVisible;
  bool opaque_ = true;
  bool takes_broadcasts_ = true;
};

}  // namespace tui

#endif  // TUI_VIEW_H_

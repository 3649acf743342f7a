// Points and rectangles of the character screen.
#ifndef TUI_GEOMETRY_H_
#define TUI_GEOMETRY_H_

#include <algorithm>

namespace tui {

struct Point {
  int X = 0;
  int Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(Point a, Point b) { return {a.X + b.X, a.Y + b.Y}; }
  friend Point operator-(Point a, Point b) { return {a.X - b.X, a.Y - b.Y}; }
};

// Covers columns A.X to B.X - 1 and rows A.Y to B.Y - 1.
struct Rect {
  Point A;
  Point B;
  Rect() = default;
  Rect(int ax, int ay, int bx, int by) : A{ax, ay}, B{bx, by} {}
  Rect(Point a, Point b) : A(a), B(b) {}
  bool Empty() const { return A.X >= B.X || A.Y >= B.Y; }
  bool Contains(Point p) const { return p.X >= A.X && p.X < B.X && p.Y >= A.Y && p.Y < B.Y; }
  Rect Intersect(const Rect& r) const {
    return Rect(std::max(A.X, r.A.X), std::max(A.Y, r.A.Y), std::min(B.X, r.B.X),
                std::min(B.Y, r.B.Y));
  }
  bool Intersects(const Rect& r) const { return !Intersect(r).Empty(); }
  Rect Moved(Point d) const { return Rect(A + d, B + d); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tui

#endif  // TUI_GEOMETRY_H_

// The in-memory text screen: one (CP866 byte, attribute) cell per column and
// row, as the text-mode display held them. Views draw here; a terminal
// backend shows it.
#ifndef TUI_SCREEN_H_
#define TUI_SCREEN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tui/geometry.h"

namespace tui {

struct Cell {
  unsigned char Char = ' ';
  std::uint8_t Attr = 0x07;  // background * 16 + foreground
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return Rect(0, 0, width_, height_); }

  // Outside the screen: writes are dropped, reads give a blank cell.
  void Put(int x, int y, Cell cell);
  Cell At(int x, int y) const;

  // The bytes of count cells of row y from column x (for tests and tools).
  std::string RowText(int y, int x = 0, int count = -1) const;
  std::vector<std::uint8_t> RowAttrs(int y, int x = 0, int count = -1) const;

  Point Cursor;
  bool CursorVisible = false;

 private:
  int width_;
  int height_;
  std::vector<Cell> cells_;
};

}  // namespace tui

#endif  // TUI_SCREEN_H_

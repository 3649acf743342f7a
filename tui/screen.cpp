#include "tui/screen.h"

#include <algorithm>

namespace tui {

Screen::Screen(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

void Screen::Put(int x, int y, Cell cell) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x)] = cell;
}

Cell Screen::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Cell{};
  return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)];
}

std::string Screen::RowText(int y, int x, int count) const {
  if (count < 0) count = width_ - x;
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(At(x + i, y).Char);
  return text;
}

std::vector<std::uint8_t> Screen::RowAttrs(int y, int x, int count) const {
  if (count < 0) count = width_ - x;
  std::vector<std::uint8_t> attrs;
  for (int i = 0; i < count; ++i) attrs.push_back(At(x + i, y).Attr);
  return attrs;
}

}  // namespace tui

#include "selector/key_line.h"

#include <algorithm>

#include "common/cp866.h"
#include "selector/key_help.h"

namespace vornik {
namespace {

using common::operator""_cp866;

// Window colours 7 (text) and 9 (highlight), those of the labels.
constexpr char kPalette[] = {7, 9};
constexpr int kText = 1;
constexpr int kHighlight = 2;

constexpr unsigned char kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9,
                        kHorizontal = 0xC4, kVertical = 0xB3;
constexpr int kKeysWidth = 24;
constexpr int kHelpWidth = 76;

}  // namespace

KeyLine::KeyLine(const tui::Rect& bounds, std::string_view text) : tui::View(bounds), text_(text) {}

void KeyLine::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  DrawView();
}

std::string_view KeyLine::GetPalette() const { return std::string_view(kPalette, sizeof kPalette); }

void KeyLine::Draw() {
  std::uint8_t text = GetColor(kText);
  WriteChar(0, 0, ' ', text, Size().X);
  WriteCText(1, 0, text_, text, GetColor(kHighlight));
}

HelpView::HelpView(const tui::Rect& bounds) : tui::View(bounds) {}

tui::Rect HelpView::Place(tui::Point owner_size) {
  int w = std::min(kHelpWidth, owner_size.X - 2);
  int h = std::min(static_cast<int>(SelectionKeys().size()) + 4, owner_size.Y - 2);
  int x = (owner_size.X - w) / 2;
  int y = (owner_size.Y - h) / 2;
  return tui::Rect(x, y, x + w, y + h);
}

std::string_view HelpView::GetPalette() const {
  return std::string_view(kPalette, sizeof kPalette);
}

void HelpView::Draw() {
  std::uint8_t text = GetColor(kText);
  std::uint8_t keys = GetColor(kHighlight);
  int w = Size().X;
  int h = Size().Y;
  for (int y = 0; y < h; ++y) WriteChar(0, y, ' ', text, w);
  WriteChar(0, 0, kTopLeft, text);
  WriteChar(1, 0, kHorizontal, text, w - 2);
  WriteChar(w - 1, 0, kTopRight, text);
  for (int y = 1; y < h - 1; ++y) {
    WriteChar(0, y, kVertical, text);
    WriteChar(w - 1, y, kVertical, text);
  }
  WriteChar(0, h - 1, kBottomLeft, text);
  WriteChar(1, h - 1, kHorizontal, text, w - 2);
  WriteChar(w - 1, h - 1, kBottomRight, text);
  std::string_view title = " Клавиши "_cp866;
  WriteText((w - static_cast<int>(title.size())) / 2, 0, title, text);
  int y = 2;
  for (const KeyHelp& key : SelectionKeys()) {
    if (y >= h - 2) break;
    WriteText(2, y, key.Keys, keys);
    WriteText(2 + kKeysWidth, y, key.Does, text);
    ++y;
  }
}

}  // namespace vornik

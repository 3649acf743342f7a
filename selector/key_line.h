// The bottom line of the selection window: the keys of the window's
// current state, or the search prompt, with the keys between tildes shown
// in the highlight colour.
#ifndef SELECTOR_KEY_LINE_H_
#define SELECTOR_KEY_LINE_H_

#include <string>
#include <string_view>

#include "tui/view.h"

namespace vornik {

class KeyLine : public tui::View {
 public:
  KeyLine(const tui::Rect& bounds, std::string_view text);

  const std::string& Text() const { return text_; }
  // Redraws when the text changes.
  void SetText(std::string_view text);

  void Draw() override;
  std::string_view GetPalette() const override;

 private:
  std::string text_;
};

// A box over the middle of the window listing every key; shown while the
// window is in its help state.
class HelpView : public tui::View {
 public:
  explicit HelpView(const tui::Rect& bounds);

  // Centred in an owner of that size.
  static tui::Rect Place(tui::Point owner_size);

  void Draw() override;
  std::string_view GetPalette() const override;
};

}  // namespace vornik

#endif  // SELECTOR_KEY_LINE_H_

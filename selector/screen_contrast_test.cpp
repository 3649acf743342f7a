// Every text/background pair that the selection window puts on the screen
// (in all its states) must reach WCAG 2's 4.5:1 in the palettes of the
// terminals it meets: xterm's default 16 colours and the VGA text mode's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "selector/marked_totals.h"
#include "selector/selection_screen.h"
#include "selector/selection_window.h"
#include "tui/keys.h"
#include "tui/scripted_terminal.h"

namespace vornik {
namespace {

struct Rgb {
  int R, G, B;
};
struct TerminalPalette {
  const char* Name;
  Rgb Colors[16];  // by text-mode colour number: 1 blue, 4 red, 6 brown...
};

const TerminalPalette kPalettes[] = {
    {"xterm",
     {{0, 0, 0},
      {0, 0, 238},
      {0, 205, 0},
      {0, 205, 205},
      {205, 0, 0},
      {205, 0, 205},
      {205, 205, 0},
      {229, 229, 229},
      {127, 127, 127},
      {92, 92, 255},
      {0, 255, 0},
      {0, 255, 255},
      {255, 0, 0},
      {255, 0, 255},
      {255, 255, 0},
      {255, 255, 255}}},
    {"VGA",
     {{0, 0, 0},
      {0, 0, 170},
      {0, 170, 0},
      {0, 170, 170},
      {170, 0, 0},
      {170, 0, 170},
      {170, 85, 0},
      {170, 170, 170},
      {85, 85, 85},
      {85, 85, 255},
      {85, 255, 85},
      {85, 255, 255},
      {255, 85, 85},
      {255, 85, 255},
      {255, 255, 85},
      {255, 255, 255}}},
};

double Linear(int channel) {
  double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Rgb& c) {
  return 0.2126 * Linear(c.R) + 0.7152 * Linear(c.G) + 0.0722 * Linear(c.B);
}

double Contrast(const Rgb& a, const Rgb& b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

TEST(ContrastTest, TheFormulaGivesTheKnownRatios) {
  EXPECT_NEAR(Contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(Contrast({255, 255, 255}, {229, 229, 229}), 1.26, 0.01);  // white on xterm's white
}

// The attributes of every cell that shows a character, over the screens
// of a run through marks, the help box, the search prompt and a failed
// search, on two pages.
std::set<std::uint8_t> AttributesInUse() {
  RunningTotals() = MarkedTotals();
  GroupTable groups;
  for (const char* name : {"alt.one", "fido.two"}) {
    NewsGroup& group = groups.Insert(NewsGroup{common::ShortString(name), ArticleTable()});
    for (const char* subject : {"Alpha", "Beta", "Gamma"})
      group.Articles.Insert(ArticleEntry(1, "Friend", 'r', "1K", "author", subject));
  }
  tui::ScriptedTerminal terminal(80, 25);
  SelectorApp app(terminal);
  SelectionWindow* window = app.Add(BuildSelectionWindow(groups, 80, 25));
  terminal.PushKeys({tui::kbSpace, tui::kbSpace, tui::kbUp, tui::kbRight, tui::kbF1, tui::kbEsc,
                     tui::KeyCodeOfChar('/'), tui::KeyCodeOfChar('z'), tui::kbEnter, tui::kbTab,
                     tui::KeyCodeOfChar('/'), tui::KeyCodeOfChar('a'), tui::kbEsc});
  terminal.PushKeys({tui::kbEsc});
  app.ExecView(window);
  std::set<std::uint8_t> attrs;
  for (const tui::Screen& screen : terminal.History())
    for (int y = 0; y < screen.Height(); ++y)
      for (int x = 0; x < screen.Width(); ++x)
        if (screen.At(x, y).Char != ' ') attrs.insert(screen.At(x, y).Attr);
  return attrs;
}

TEST(ContrastTest, EveryPairInUseReachesFourAndAHalf) {
  std::set<std::uint8_t> attrs = AttributesInUse();
  // The marked and focused rows are among them, so a change of their
  // colours is looked at too.
  EXPECT_GE(attrs.size(), 5u);
  for (const TerminalPalette& palette : kPalettes) {
    for (std::uint8_t attr : attrs) {
      const Rgb& text = palette.Colors[attr & 0x0F];
      const Rgb& background = palette.Colors[attr >> 4];
      EXPECT_GE(Contrast(text, background), 4.5)
          << palette.Name << " attribute 0x" << std::hex << int{attr};
    }
  }
}

}  // namespace
}  // namespace vornik

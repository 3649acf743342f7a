#include "tui/group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/screen.h"

namespace tui {
namespace {

// Records the events it sees; handles those whose command or key it owns.
class Probe : public View {
 public:
  Probe(const Rect& r, std::string name, std::vector<std::string>* log, std::uint16_t handles = 0,
        std::uint16_t options = 0)
      : View(r), name_(std::move(name)), log_(log), handles_(handles) {
    Options = options;
  }
  void HandleEvent(Event& event) override {
    View::HandleEvent(event);
    if (event.What == evNothing) return;
    if (event.What == evBroadcast && event.Command < 100) return;  // focus notices
    log_->push_back(name_);
    std::uint16_t code = event.What == evKeyDown ? event.KeyCode : event.Command;
    if (handles_ != 0 && code == handles_) ClearEvent(event);
  }
  void Draw() override {
    ++draws;
    WriteChar(0, 0, static_cast<unsigned char>(name_[0]), GetColor(1), Size().X);
  }
  std::string_view GetPalette() const override { return "\x02"; }
  int draws = 0;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  std::uint16_t handles_;
};

class Root : public Group {
 public:
  Root() : Group(Rect(0, 0, 10, 3)), screen_(10, 3) {
    SetState(sfSelected, true);
    SetState(sfActive, true);
    SetState(sfFocused, true);
    SetScreen(&screen_);
  }
  std::string_view GetPalette() const override { return "\x11\x22"; }
  Screen screen_;
};

TEST(Group, BroadcastsRunFromTheTopDownAndStopWhenHandled) {
  Root root;
  std::vector<std::string> log;
  root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "bottom", &log));
  root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "middle", &log, 200));
  root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "top", &log));
  EXPECT_TRUE(View::Message(&root, evBroadcast, 200, nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"top", "middle"}));
  log.clear();
  EXPECT_FALSE(View::Message(&root, evBroadcast, 201, nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"top", "middle", "bottom"}));
}

TEST(Group, KeysGoThroughPreProcessFocusedAndPostProcessViews) {
  Root root;
  std::vector<std::string> log;
  auto* post = root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "post", &log, kbLeft));
  post->Options |= ofPostProcess;
  auto* focused = root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "focused", &log, kbUp));
  focused->Options |= ofSelectable;
  auto* pre = root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "pre", &log));
  pre->Options |= ofPreProcess;
  focused->Select();
  for (std::uint16_t key : {kbUp, kbLeft, kbDown}) {
    Event e = Event::Key(key);
    root.HandleEvent(e);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"pre", "focused", "pre", "focused", "post", "pre",
                                           "focused", "post"}));
}

TEST(Group, TopSelectRaisesAndTabOrdersFollowTheStack) {
  Root root;
  std::vector<std::string> log;
  std::vector<View*> lists;
  for (const char* name : {"1", "2", "3"}) {
    View* v = root.Add(
        std::make_unique<Probe>(Rect(0, 0, 10, 1), name, &log, 0, ofSelectable | ofTopSelect));
    lists.push_back(v);
  }
  EXPECT_EQ(root.Current(), lists[2]);  // inserting selects the topmost
  lists[0]->Select();
  EXPECT_EQ(root.Views().back(), lists[0]);
  EXPECT_EQ(root.screen_.At(0, 0).Char, '1');
  std::string shown;
  for (int i = 0; i < 4; ++i) {
    root.FocusNext(false);
    shown += static_cast<char>(root.screen_.At(0, 0).Char);
  }
  EXPECT_EQ(shown, "2312");
  root.FocusNext(true);
  root.FocusNext(true);
  EXPECT_EQ(root.screen_.At(0, 0).Char, '2');
  EXPECT_TRUE(lists[1]->GetState(sfFocused | sfSelected));
  EXPECT_FALSE(lists[0]->GetState(sfFocused));
}

TEST(Group, PalettesResolveThroughTheOwners) {
  Root root;
  std::vector<std::string> log;
  View* v = root.Add(std::make_unique<Probe>(Rect(0, 0, 3, 1), "x", &log));
  EXPECT_EQ(v->GetColor(1), 0x22);  // probe 1 -> root 2 -> 0x22
  EXPECT_EQ(v->GetColor(2), kErrorAttr);
  EXPECT_EQ(root.screen_.At(2, 0).Attr, 0x22);
  EXPECT_EQ(root.screen_.At(3, 0).Attr, 0x07);  // outside the view nothing is drawn
}

TEST(Group, ClicksGoToTheTopmostViewUnderTheMouseAndSelectIt) {
  Root root;
  std::vector<std::string> log;
  View* low = root.Add(
      std::make_unique<Probe>(Rect(0, 0, 10, 3), "low", &log, 0, ofSelectable | ofFirstClick));
  root.Add(std::make_unique<Probe>(Rect(5, 1, 10, 2), "high", &log, 0, ofSelectable));
  low->Select();
  for (Point p : {Point{6, 1}, Point{6, 1}, Point{1, 1}}) {
    Event e = Event::Mouse(p);
    root.HandleEvent(e);
  }
  // The first click on "high" only selects it (no first-click option);
  // "low" gets the click that selects it.
  EXPECT_EQ(log, (std::vector<std::string>{"high", "low"}));
  EXPECT_EQ(root.Current(), low);
}

// With a page per group stacked in one place, drawing must not grow with
// the square of the pages: covered views are not drawn, and what a hidden
// view uncovers is redrawn only where it lay.
TEST(Group, DrawingSkipsCoveredViewsAndHidingRedrawsOnlyWhatWasUnder) {
  Root root;
  std::vector<std::string> log;
  auto* low = root.Add(std::make_unique<Probe>(Rect(0, 0, 10, 3), "low", &log));
  auto* high = root.Add(std::make_unique<Probe>(Rect(0, 0, 10, 3), "high", &log));
  auto* dot = root.Add(std::make_unique<Probe>(Rect(0, 0, 1, 1), "dot", &log));
  auto* side = root.Add(std::make_unique<Probe>(Rect(5, 0, 6, 1), "side", &log));
  int low_draws = low->draws;
  low->DrawView();
  EXPECT_EQ(low->draws, low_draws);
  EXPECT_EQ(root.screen_.At(1, 0).Char, 'h');

  int high_draws = high->draws;
  int side_draws = side->draws;
  dot->Hide();
  EXPECT_EQ(root.screen_.At(0, 0).Char, 'h');
  EXPECT_EQ(root.screen_.At(5, 0).Char, 's');  // not painted over by "high"
  EXPECT_EQ(high->draws, high_draws + 1);
  EXPECT_EQ(side->draws, side_draws);
  EXPECT_EQ(low->draws, low_draws);  // "high" hides all of the dot's cell
  EXPECT_EQ(root.screen_.At(1, 0).Char, 'h');
}

}  // namespace
}  // namespace tui

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/application.h"
#include "tui/dialog.h"
#include "tui/keys.h"
#include "tui/label.h"
#include "tui/list_viewer.h"
#include "tui/scripted_terminal.h"
#include "tui/scroll_bar.h"

namespace tui {
namespace {

TEST(Keys, AltTableUsesCyrillicKeyPositionsAndTheDigitRow) {
  struct Case {
    unsigned char Char;
    std::uint16_t Code;
  } cases[] = {
      {0x89, 0x1000},  // Й
      {0x9A, 0x1B00},  // Ъ
      {0x94, 0x1E00},  // Ф
      {0x9D, 0x2800},  // Э
      {0x9F, 0x2C00},  // Я
      {0x9E, 0x3400},  // Ю
      {0xEF, 0x2C00},  // я, as its capital
      {'1', 0x7800},  {'0', 0x8100}, {'=', 0x8300}, {'Q', 0}, {0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetAltCode(c.Char), c.Code) << int(c.Char);
    if (c.Code != 0) {
      EXPECT_EQ(GetAltChar(c.Code), HotKeyUpper(c.Char));
    }
  }
  EXPECT_EQ(GetAltChar(0x1C00), 0);
  EXPECT_EQ(GetAltChar(0x1E61), 0);          // a typed 'a' is no Alt key
  EXPECT_EQ(AltKeyCodeOfChar('q'), 0x1000);  // the Latin key of Й
}

TEST(Keys, ControlLettersAreArrows) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {0x1205, kbUp},  {0x2D18, kbDown}, {0x1312, kbPgUp},  {0x2E03, kbPgDn},   {0x1E01, kbHome},
      {0x2106, kbEnd}, {0x1F13, kbLeft}, {0x2004, kbRight}, {kbEnter, kbEnter}, {kbTab, kbTab},
  };
  for (auto [in, out] : cases) EXPECT_EQ(CtrlToArrow(in), out) << std::hex << in;
}

struct Fixture {
  ScriptedTerminal terminal{40, 12};
  Application app{terminal};
  Dialog* dialog = app.Add(std::make_unique<Dialog>(Rect(0, 0, 40, 12), "T"));
};

TEST(ListViewer, KeysMoveTheFocusWithinTheList) {
  Fixture f;
  auto* bar = f.dialog->Add(std::make_unique<ScrollBar>(Rect(39, 1, 40, 11)));
  auto* list = f.dialog->Add(std::make_unique<ListViewer>(Rect(1, 1, 39, 11), nullptr, bar));
  list->SetRange(100);
  list->Select();
  struct Step {
    std::uint16_t Key;
    int Focused, Top;
  } steps[] = {
      {kbDown, 1, 0},   {kbPgDn, 11, 2},  {kbHome, 2, 2},     {kbEnd, 11, 2}, {kbCtrlPgDn, 99, 90},
      {kbDown, 99, 90}, {0x1312, 89, 89}, {kbCtrlPgUp, 0, 0}, {kbUp, 0, 0},   {0x2E03, 10, 1},
  };
  for (const Step& s : steps) {
    Event e = Event::Key(s.Key);
    f.dialog->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(list->Focused(), s.Focused) << std::hex << s.Key;
    EXPECT_EQ(list->TopItem(), s.Top) << std::hex << s.Key;
    EXPECT_EQ(bar->Value(), s.Focused);
  }
  // Moving the bar moves the focus.
  bar->SetValue(50);
  EXPECT_EQ(list->Focused(), 50);
}

TEST(ScrollBar, KeysStepWithinTheRangeAndReportOnlyChanges) {
  Fixture f;
  auto* bar = f.dialog->Add(std::make_unique<ScrollBar>(Rect(2, 11, 38, 12)));
  bar->SetParams(0, 0, 42, 3, 1);
  bar->Options |= ofPostProcess;
  int changes = 0;
  struct Counter : View {
    int* n;
    Counter(int* count) : View(Rect(0, 0, 0, 0)), n(count) {}
    void HandleEvent(Event& e) override {
      if (e.What == evBroadcast && e.Command == cmScrollBarChanged) ++*n;
    }
  };
  f.dialog->Add(std::make_unique<Counter>(&changes));
  const std::pair<std::uint16_t, int> steps[] = {{kbRight, 1}, {kbCtrlRight, 4}, {0x1F13, 3},
                                                 {kbEnd, 42},  {kbRight, 42},    {kbHome, 0}};
  for (auto [key, value] : steps) {
    Event e = Event::Key(key);
    f.dialog->HandleEvent(e);
    EXPECT_EQ(bar->Value(), value);
  }
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(f.app.GetScreenBuffer().At(2, 11).Char, 0x11);
  EXPECT_EQ(f.app.GetScreenBuffer().At(3, 11).Char, 0xFE);  // indicator at the start
  bar->Hide();
  Event e = Event::Key(kbRight);
  f.dialog->HandleEvent(e);
  EXPECT_EQ(bar->Value(), 0);  // a hidden bar takes no keys
}

TEST(Label, DrawsHotkeysAndSelectsItsLinkByAltKey) {
  Fixture f;
  f.app.SetPalette(std::string(37, '\x01') + "\x70\x7F\x7E");  // labels' colours 38..40
  auto* list = f.dialog->Add(std::make_unique<ListViewer>(Rect(1, 5, 39, 11), nullptr, nullptr));
  auto* other = f.dialog->Add(std::make_unique<ListViewer>(Rect(1, 5, 39, 11), nullptr, nullptr));
  auto* label =
      f.dialog->Add(std::make_unique<Label>(Rect(1, 1, 10, 2), "~\x84~\xA5\xAB\xAE", list));
  other->Select();
  const Screen& s = f.app.GetScreenBuffer();
  EXPECT_EQ(s.RowText(1, 1, 6), std::string(" \x84\xA5\xAB\xAE "));
  EXPECT_EQ(s.At(2, 1).Attr, 0x7E);
  EXPECT_EQ(s.At(3, 1).Attr, 0x70);
  Event e = Event::Key(GetAltCode(0x84));  // Д
  f.dialog->HandleEvent(e);
  EXPECT_EQ(f.dialog->Current(), list);
  EXPECT_TRUE(label->Highlighted());
  EXPECT_EQ(s.At(3, 1).Attr, 0x7F);
}

class CountingLabel : public Label {
 public:
  using Label::Label;
  void Draw() override {
    ++draws;
    Label::Draw();
  }
  int draws = 0;
};

// Every label hears every focus change; redrawing them all each time made a
// change of page cost the square of the pages.
TEST(Label, FocusChangeRedrawsOnlyTheLabelsWhoseLinkGainedOrLostIt) {
  Fixture f;
  std::vector<ListViewer*> lists;
  std::vector<CountingLabel*> labels;
  for (int i = 0; i < 3; ++i) {
    lists.push_back(
        f.dialog->Add(std::make_unique<ListViewer>(Rect(1, 5, 39, 11), nullptr, nullptr)));
    labels.push_back(
        f.dialog->Add(std::make_unique<CountingLabel>(Rect(1, 1 + i, 10, 2 + i), "x", lists[i])));
  }
  lists[0]->Select();
  for (CountingLabel* l : labels) l->draws = 0;
  lists[1]->Select();
  EXPECT_EQ(labels[0]->draws, 1);
  EXPECT_EQ(labels[1]->draws, 1);
  EXPECT_EQ(labels[2]->draws, 0);
  EXPECT_FALSE(labels[0]->Highlighted());
  EXPECT_TRUE(labels[1]->Highlighted());
}

TEST(Application, EscAndTheCloseIconEndTheModalDialog) {
  for (Event ending : {Event::Key(kbEsc), Event::Mouse(Point{3, 0})}) {
    Fixture f;
    f.terminal.Push(Event::Mouse(Point{20, 0}));  // the frame elsewhere does nothing
    f.terminal.Push(ending);
    EXPECT_EQ(f.app.ExecView(f.dialog), cmCancel);
    EXPECT_EQ(f.terminal.RanDry(), 0);
    EXPECT_EQ(f.terminal.Shown().RowText(0, 0, 5), "\xC9\xCD[\xFE]");
  }
}

}  // namespace
}  // namespace tui

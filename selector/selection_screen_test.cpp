#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866.h"
#include "selector/article_list_view.h"
#include "selector/group_title.h"
#include "selector/marked_totals.h"
#include "selector/selection_window.h"
#include "selector/selector_app.h"
#include "tui/scripted_terminal.h"
#include "tui/scroll_bar.h"

namespace vornik {
namespace {

using common::operator""_cp866;

struct Article {
  const char* Friend;
  char Reply;
  const char* Size;
  const char* Author;
  std::string Subject;
};

// Three articles in subject order: a friend's, a reply, a long one.
const std::vector<Article> kArticles = {
    {"Vanya", ' ', "12K", "ivan", "Alpha"},
    {" ", 'r', "800", "petr", "Beta"},
    {" ", ' ', "3K", "olga", "Gamma " + std::string(90, 'x')},
};

std::vector<std::uint8_t> Attrs(std::initializer_list<std::pair<int, std::uint8_t>> runs) {
  std::vector<std::uint8_t> out;
  for (auto [count, attr] : runs) out.insert(out.end(), static_cast<std::size_t>(count), attr);
  return out;
}

class SelectionScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { RunningTotals() = MarkedTotals(); }

  NewsGroup& AddGroup(const std::string& name, const std::vector<Article>& articles) {
    NewsGroup& group = groups_.Insert(NewsGroup{common::ShortString(name), ArticleTable()});
    for (const Article& a : articles)
      group.Articles.Insert(ArticleEntry(1, a.Friend, static_cast<unsigned char>(a.Reply), a.Size,
                                         a.Author, common::ShortString(a.Subject)));
    return group;
  }

  // Builds the window on a width x height terminal and runs it over the
  // events, which the test ends with Esc.
  void Start(int width = 80, int height = 25, bool colors = true) {
    terminal_ = std::make_unique<tui::ScriptedTerminal>(width, height, colors);
    app_ = std::make_unique<SelectorApp>(*terminal_);
    window_ = app_->Add(BuildSelectionWindow(groups_, width, height));
  }
  void Run(std::initializer_list<tui::Event> events) {
    for (const tui::Event& e : events) terminal_->Push(e);
    terminal_->Push(tui::Event::Key(tui::kbEsc));
    EXPECT_EQ(app_->ExecView(window_), tui::cmCancel);
    EXPECT_EQ(terminal_->RanDry(), 0);
  }
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) terminal_->Push(tui::Event::Key(k));
    Run({});
  }
  const tui::Screen& S() { return app_->GetScreenBuffer(); }
  std::string Title() { return S().RowText(2, 2, 77); }
  ArticleListView* FocusedList() {
    for (ArticleListView* l : window_->Lists())
      if (l->GetState(tui::sfFocused)) return l;
    return nullptr;
  }

  GroupTable groups_;
  std::unique_ptr<tui::ScriptedTerminal> terminal_;
  std::unique_ptr<SelectorApp> app_;
  SelectionWindow* window_ = nullptr;
};

TEST(GroupTitleText, PlacesTheCounterAtCharacter76) {
  struct Case {
    std::string Name;
    int Page, Pages;
    std::string Expected;
  } cases[] = {
      {"fido.test", 1, 1, "fido.test" + std::string(62, ' ') + "(1/1) "},
      {"", 12, 345, std::string(68, ' ') + "(12/345) "},
      {std::string(80, 'n'), 1, 1, std::string(71, 'n') + "(1/1) "},
      {std::string(75, 'n'), 2, 3, std::string(71, 'n') + "(2/3) "},
  };
  for (const Case& c : cases) {
    common::ShortString text = GroupTitleText(common::ShortString(c.Name), c.Page, c.Pages);
    EXPECT_EQ(text.str(), c.Expected) << c.Name;
    EXPECT_EQ(text.size(), 77u);
  }
}

TEST_F(SelectionScreenTest, StartShowsTitleInfoLinesAndRows) {
  AddGroup("fido.test", kArticles);
  Start();
  Run({});
  const tui::Screen& s = S();
  // Frame with the close icon; rows 1, 3 and 6 stay empty.
  EXPECT_EQ(s.At(0, 0).Char, 0xC9);
  EXPECT_EQ(s.RowText(0, 2, 3), "[\xFE]");
  EXPECT_EQ(s.At(3, 0).Attr, 0x7A);
  EXPECT_EQ(s.At(2, 0).Attr, 0x7F);
  for (int y : {1, 3, 6}) EXPECT_EQ(s.RowText(y, 1, 78), std::string(78, ' ')) << y;

  EXPECT_EQ(s.RowText(2, 1, 78), " fido.test" + std::string(62, ' ') + "(1/1) ");
  EXPECT_EQ(s.RowAttrs(2, 1, 78), Attrs({{78, 0x7F}}));
  // Author and count, size and total.
  EXPECT_EQ(s.RowText(4, 1, 71), " ivan" + std::string(66, ' '));
  EXPECT_EQ(s.RowText(4, 72, 6), "     0");
  EXPECT_EQ(s.RowText(5, 1, 5), " 12K ");
  EXPECT_EQ(s.RowText(5, 67, 11), "          0");
  EXPECT_EQ(s.RowAttrs(5, 67, 11), Attrs({{11, 0x7F}}));

  // Rows: name right-aligned in 10, divider at 12, flag at 14, subject at 16.
  std::string row0 = "      Vanya \xB3   Alpha";
  EXPECT_EQ(s.RowText(7, 1, 78), row0 + std::string(78 - row0.size(), ' '));
  EXPECT_EQ(s.RowAttrs(7, 1, 78), Attrs({{12, 0x2F}, {1, 0x31}, {65, 0x2F}}));
  std::string row1 = "            \xB3 r Beta";
  EXPECT_EQ(s.RowText(8, 1, 78), row1 + std::string(78 - row1.size(), ' '));
  EXPECT_EQ(s.RowAttrs(8, 1, 78), Attrs({{12, 0x30}, {1, 0x31}, {65, 0x30}}));
  // The long subject runs to the right edge, which shows the right triangle.
  std::string row2 = s.RowText(9, 1, 78);
  EXPECT_EQ(row2.substr(16, 61), ("Gamma " + std::string(90, 'x')).substr(0, 61));
  EXPECT_EQ(row2[77], '\x10');
  // An empty row keeps the divider.
  EXPECT_EQ(s.RowText(10, 1, 78), std::string(12, ' ') + "\xB3" + std::string(65, ' '));
  // Scroll bars of the focused page on the frame.
  EXPECT_EQ(s.At(79, 7).Char, 0x1E);
  EXPECT_EQ(s.At(79, 23).Char, 0x1F);
  EXPECT_EQ(s.At(17, 24).Char, 0x11);
  EXPECT_EQ(s.At(78, 24).Char, 0x10);
  EXPECT_EQ(s.At(16, 24).Char, 0xCD);
}

TEST_F(SelectionScreenTest, SpaceEnterAndDoubleClickMarkAndCount) {
  AddGroup("fido.test", kArticles);
  Start();
  Keys({tui::kbSpace});
  EXPECT_EQ(S().RowText(4, 72, 6), "     1");
  EXPECT_EQ(S().RowText(5, 67, 11), "      12.0K");
  // The marked row in the marked colour, the focus on the next one.
  EXPECT_EQ(S().At(5, 7).Attr, 0x3E);
  EXPECT_EQ(S().At(5, 8).Attr, 0x2F);
  EXPECT_EQ(S().RowText(4, 1, 6), " petr ");

  Keys({tui::kbEnter});
  EXPECT_EQ(S().RowText(4, 72, 6), "     2");
  EXPECT_EQ(S().RowText(5, 67, 11), "      12.8K");

  Run({tui::Event::Mouse(tui::Point{30, 7}), tui::Event::Mouse(tui::Point{30, 7}, true)});
  EXPECT_EQ(S().RowText(4, 72, 6), "     1");  // the first article is unmarked again
  EXPECT_FALSE(groups_.At(0).Articles.At(0).Marked);
  EXPECT_TRUE(groups_.At(0).Articles.At(1).Marked);
  // The focus moved on to the marked second row: yellow on green.
  EXPECT_EQ(S().At(20, 8).Attr, 0x2E);
  EXPECT_EQ(RunningTotals().MarkedCount(), 1);
}

TEST_F(SelectionScreenTest, MarkingTheLastVisibleRowScrollsAndTheLastArticleKeepsFocus) {
  std::vector<Article> many;
  for (int i = 0; i < 20; ++i) many.push_back({" ", ' ', "1", "a", "s" + std::to_string(10 + i)});
  AddGroup("g", many);
  Start();
  Keys({tui::kbEnd, tui::kbSpace});  // row 16 is the last visible one
  ArticleListView* list = FocusedList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Focused(), 17);
  EXPECT_EQ(list->TopItem(), 1);
  EXPECT_EQ(S().RowText(7, 17, 3), "s11");
  Keys({tui::kbCtrlPgDn, tui::kbSpace});
  EXPECT_EQ(list->Focused(), 19);
  EXPECT_TRUE(list->IsMarked(19));
  Keys({tui::kbCtrlPgUp, tui::kbPgDn});
  EXPECT_EQ(list->Focused(), 17);
  EXPECT_EQ(list->VScrollBar()->Value(), 17);
}

TEST_F(SelectionScreenTest, IndentShiftsSubjectsBehindTheLeftTriangle) {
  AddGroup("g", kArticles);
  Start();
  Keys({tui::kbRight, tui::kbRight, tui::kbRight});
  EXPECT_EQ(FocusedList()->HScrollBar()->Value(), 3);
  // "Alpha" from its fourth character, which lies under the triangle.
  EXPECT_EQ(S().RowText(7, 17, 3),
            "\x11"
            "a ");
  EXPECT_NE(S().At(78, 7).Char, 0x10);
  EXPECT_EQ(S().At(78, 9).Char, 0x10);
  Keys({tui::kbCtrlRight, tui::kbCtrlRight, tui::kbCtrlLeft, tui::kbLeft});
  EXPECT_EQ(FocusedList()->HScrollBar()->Value(), 5);
  for (int i = 0; i < 20; ++i) terminal_->Push(tui::Event::Key(tui::kbCtrlRight));
  Run({});
  EXPECT_EQ(FocusedList()->HScrollBar()->Value(), kMaxIndent);
}

TEST_F(SelectionScreenTest, TabAndShiftTabOrdersWithThreeGroups) {
  for (const char* name : {"a.one", "b.two", "c.three"}) AddGroup(name, kArticles);
  Start();
  struct Step {
    std::uint16_t Key;
    const char* Counter;
  } steps[] = {
      {tui::kbTab, "(2/3)"},      {tui::kbTab, "(3/3)"},      {tui::kbTab, "(1/3)"},
      {tui::kbShiftTab, "(3/3)"}, {tui::kbShiftTab, "(1/3)"}, {tui::kbShiftTab, "(3/3)"},
  };
  for (const Step& step : steps) {
    Keys({step.Key});
    EXPECT_EQ(Title().substr(71, 5), step.Counter);
    EXPECT_EQ(S().RowAttrs(2, 1, 78), Attrs({{78, 0x7F}}));
  }
}

TEST_F(SelectionScreenTest, ShiftTabFromTheStartShowsTheLastPage) {
  for (const char* name : {"a.one", "b.two", "c.three"}) AddGroup(name, kArticles);
  Start();
  Keys({tui::kbShiftTab});
  EXPECT_EQ(Title().substr(0, 7), "c.three");
  Keys({tui::kbShiftTab});
  EXPECT_EQ(Title().substr(0, 5), "a.one");
}

TEST_F(SelectionScreenTest, OneGroupStaysOnTabAndShiftTab) {
  AddGroup("only", kArticles);
  Start();
  Keys({tui::kbTab, tui::kbShiftTab});
  EXPECT_EQ(Title().substr(71, 5), "(1/1)");
  EXPECT_EQ(FocusedList(), window_->Lists()[0]);
}

TEST_F(SelectionScreenTest, MarksAndInfoLinesFollowThePages) {
  AddGroup("a.one", kArticles);
  AddGroup("b.two", {{" ", ' ', "5", "zoe", "Zeta"}});
  Start();
  Keys({tui::kbSpace, tui::kbTab});
  EXPECT_EQ(S().RowText(4, 1, 5), " zoe ");
  EXPECT_EQ(S().RowText(5, 1, 5), " 5   ");
  EXPECT_EQ(S().RowText(4, 72, 6), "     1");  // totals are for all groups
  // Only the focused page shows its scroll bars: page 2 has one article.
  EXPECT_EQ(S().At(79, 8).Char, 0xB2);
  Keys({tui::kbTab});
  EXPECT_EQ(S().At(5, 7).Attr, 0x3E);
  EXPECT_EQ(S().RowText(4, 1, 6), " petr ");
}

TEST_F(SelectionScreenTest, CloseIconEndsTheScreenWithMarksKept) {
  AddGroup("g", kArticles);
  Start();
  terminal_->Push(tui::Event::Key(tui::kbSpace));
  terminal_->Push(tui::Event::Mouse(tui::Point{3, 0}));
  EXPECT_EQ(app_->ExecView(window_), tui::cmCancel);
  EXPECT_EQ(terminal_->RanDry(), 0);
  EXPECT_TRUE(groups_.At(0).Articles.At(0).Marked);
}

TEST_F(SelectionScreenTest, WideScreenKeepsTheTitleWidth) {
  AddGroup(std::string(80, 'w'), kArticles);
  Start(132, 30);
  Run({});
  EXPECT_EQ(S().RowText(2, 1, 79), " " + std::string(71, 'w') + "(1/1)  ");
  EXPECT_EQ(S().RowText(2, 79, 52), std::string(52, ' '));
  EXPECT_EQ(S().RowText(4, 124, 6), "     0");
  EXPECT_EQ(S().RowText(5, 119, 11), "          0");
  EXPECT_EQ(S().At(130, 9).Char, ' ');  // the long subject fits 114 columns
  EXPECT_EQ(S().At(131, 7).Char, 0x1E);
  EXPECT_EQ(S().At(130, 29).Char, 0x10);
  EXPECT_EQ(S().RowText(9, 17, 70), ("Gamma " + std::string(90, 'x')).substr(0, 70));
}

TEST_F(SelectionScreenTest, AltWithTheCyrillicHotkeySelectsItsPage) {
  AddGroup("a.one", kArticles);
  AddGroup("~Ж~урнал"_cp866.data(), kArticles);
  Start();
  // Ж lies on the key of scan code 0x27.
  Keys({0x2700});
  EXPECT_EQ(FocusedList(), window_->Lists()[1]);
  EXPECT_EQ(S().At(2, 2).Attr, 0x7E);
}

// Every resize redraws the whole window at the new size, with the list's
// focus, its scroll position and the marks as they were; shrinking and
// growing back gives the first screen again.
TEST_F(SelectionScreenTest, ResizeRedrawsKeepingFocusAndMarks) {
  AddGroup("fido.test", kArticles);
  Start();
  Keys({tui::kbSpace});  // Alpha marked, the focus on Beta
  tui::Screen before = S();
  struct Size {
    int Width, Height;
  };
  for (Size size : {Size{120, 40}, Size{40, 12}, Size{80, 25}}) {
    terminal_->PushResize(size.Width, size.Height);
    Run({});
    const tui::Screen& s = S();
    ASSERT_EQ(s.Width(), size.Width);
    ASSERT_EQ(s.Height(), size.Height);
    EXPECT_EQ(s.At(size.Width - 1, size.Height - 1).Char, 0xBC) << size.Width;  // the corner
    EXPECT_EQ(s.At(size.Width - 2, size.Height - 1).Char, 0x10) << size.Width;  // the bar's arrow
    EXPECT_EQ(s.RowText(4, 1, 5), " petr") << size.Width;            // the focused author
    EXPECT_EQ(s.At(2, 7).Attr, before.At(2, 7).Attr) << size.Width;  // marked Alpha
    EXPECT_EQ(s.At(2, 8).Attr, before.At(2, 8).Attr) << size.Width;  // focused Beta
  }
  for (int y = 0; y < 25; ++y) EXPECT_EQ(S().RowText(y), before.RowText(y)) << y;
  EXPECT_EQ(RunningTotals().MarkedCount(), 1);
  EXPECT_EQ(FocusedList()->Focused(), 1);
}

TEST_F(SelectionScreenTest, LostTerminalEndsTheRunAsLost) {
  AddGroup("g", kArticles);
  Start();
  terminal_->PushKeys({tui::kbSpace});
  terminal_->PushLoss();
  EXPECT_EQ(app_->ExecView(window_), tui::cmTerminalLost);
  EXPECT_EQ(terminal_->RanDry(), 0);
  tui::ScriptedTerminal lost(80, 25);
  lost.PushLoss();
  GroupTable groups;
  groups.Insert(NewsGroup{common::ShortString("g"), ArticleTable()})
      .Articles.Insert(ArticleEntry(1, " ", ' ', "1K", "a", "s"));
  EXPECT_FALSE(RunSelectionScreenOn(lost, groups));
  tui::ScriptedTerminal closed(80, 25);
  EXPECT_TRUE(RunSelectionScreenOn(closed, groups));  // Esc, when the script runs dry
}

// Without colours the four states of a row differ in their monochrome
// attributes: plain, reverse for the focus, bold and underline for a mark.
TEST_F(SelectionScreenTest, MonochromeRowsShowFocusAndMarksApart) {
  AddGroup("fido.test", kArticles);
  Start(80, 25, false);
  Keys({tui::kbSpace, tui::kbUp});  // Alpha marked and focused, Beta plain
  Keys({tui::kbDown, tui::kbDown, tui::kbSpace, tui::kbUp});  // Gamma marked, focus on Beta
  const tui::Screen& s = S();
  EXPECT_EQ(s.At(20, 7).Attr, 0x09);   // marked
  EXPECT_EQ(s.At(20, 8).Attr, 0x70);   // focused
  EXPECT_EQ(s.At(20, 9).Attr, 0x09);   // marked
  EXPECT_EQ(s.At(20, 10).Attr, 0x07);  // an empty row
  Keys({tui::kbUp});
  EXPECT_EQ(S().At(20, 7).Attr, 0x79);  // focused and marked
  EXPECT_EQ(S().At(20, 8).Attr, 0x07);  // plain
}

}  // namespace
}  // namespace vornik

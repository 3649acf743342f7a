#include "selector/selection_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866.h"
#include "selector/article_list_view.h"
#include "selector/group_title.h"
#include "selector/marked_totals.h"
#include "selector/selection_window.h"
#include "tui/keys.h"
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

// The counter follows the name; a long name is cut so that it ends at
// character 76.
TEST(GroupTitleText, PlacesTheCounterBesideTheName) {
  struct Case {
    std::string Name;
    int Page, Pages;
    std::string Expected;
  } cases[] = {
      {"fido.test", 1, 1, "fido.test (1/1)" + std::string(62, ' ')},
      {"", 12, 345, "(12/345)" + std::string(69, ' ')},
      {std::string(80, 'n'), 1, 1, std::string(70, 'n') + " (1/1) "},
      {std::string(75, 'n'), 2, 3, std::string(70, 'n') + " (2/3) "},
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
  EXPECT_EQ(s.At(3, 0).Attr, 0x71);
  EXPECT_EQ(s.At(2, 0).Attr, 0x70);
  for (int y : {1, 3, 6}) EXPECT_EQ(s.RowText(y, 1, 78), std::string(78, ' ')) << y;

  EXPECT_EQ(s.RowText(2, 1, 78), " fido.test (1/1)" + std::string(62, ' '));
  EXPECT_EQ(s.RowAttrs(2, 1, 78), Attrs({{78, 0x70}}));
  // Author and the labelled count, size and the labelled total.
  EXPECT_EQ(s.RowText(4, 1, 61), " ivan" + std::string(56, ' '));
  EXPECT_EQ(s.RowText(4, 62, 16), std::string(" Отмечено:     0"_cp866));
  EXPECT_EQ(s.RowText(5, 1, 5), " 12K ");
  EXPECT_EQ(s.RowText(5, 60, 18), std::string(" Объём:          0"_cp866));
  EXPECT_EQ(s.RowAttrs(5, 60, 18), Attrs({{18, 0x70}}));
  // The key line above the bottom edge, its keys in their own colour.
  std::string keys(
      " Пробел Отметить +/- Все Tab Группа / Найти n Дальше F1 Помощь Esc Запрос"_cp866);
  EXPECT_EQ(s.RowText(23, 1, 78), keys + std::string(78 - keys.size(), ' '));
  EXPECT_EQ(s.RowAttrs(23, 1, 8), Attrs({{1, 0x70}, {6, 0x71}, {1, 0x70}}));

  // Rows: name right-aligned in 10, divider at 12, flag at 14, subject at 16.
  std::string row0 = "      Vanya \xB3   Alpha";
  EXPECT_EQ(s.RowText(7, 1, 78), row0 + std::string(78 - row0.size(), ' '));
  EXPECT_EQ(s.RowAttrs(7, 1, 78), Attrs({{12, 0x1F}, {1, 0x31}, {65, 0x1F}}));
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
  EXPECT_EQ(s.At(79, 22).Char, 0x1F);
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
  EXPECT_EQ(S().At(5, 7).Attr, 0x0E);
  EXPECT_EQ(S().At(5, 8).Attr, 0x1F);
  EXPECT_EQ(S().RowText(4, 1, 6), " petr ");

  Keys({tui::kbEnter});
  EXPECT_EQ(S().RowText(4, 72, 6), "     2");
  EXPECT_EQ(S().RowText(5, 67, 11), "      12.8K");

  Run({tui::Event::Mouse(tui::Point{30, 7}), tui::Event::Mouse(tui::Point{30, 7}, true)});
  EXPECT_EQ(S().RowText(4, 72, 6), "     1");  // the first article is unmarked again
  EXPECT_FALSE(groups_.At(0).Articles.At(0).Marked);
  EXPECT_TRUE(groups_.At(0).Articles.At(1).Marked);
  // The focus moved on to the marked second row: yellow on blue.
  EXPECT_EQ(S().At(20, 8).Attr, 0x1E);
  EXPECT_EQ(RunningTotals().MarkedCount(), 1);
}

TEST_F(SelectionScreenTest, MarkingTheLastVisibleRowScrollsAndTheLastArticleKeepsFocus) {
  std::vector<Article> many;
  for (int i = 0; i < 20; ++i) many.push_back({" ", ' ', "1", "a", "s" + std::to_string(10 + i)});
  AddGroup("g", many);
  Start();
  Keys({tui::kbEnd, tui::kbSpace});  // row 15 is the last visible one, above the key line
  ArticleListView* list = FocusedList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Focused(), 16);
  EXPECT_EQ(list->TopItem(), 1);
  EXPECT_EQ(S().RowText(7, 17, 3), "s11");
  Keys({tui::kbCtrlPgDn, tui::kbSpace});
  EXPECT_EQ(list->Focused(), 19);
  EXPECT_TRUE(list->IsMarked(19));
  Keys({tui::kbCtrlPgUp, tui::kbPgDn});
  EXPECT_EQ(list->Focused(), 16);
  EXPECT_EQ(list->VScrollBar()->Value(), 16);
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
    EXPECT_EQ(Title().substr(Title().find(' ') + 1, 5), step.Counter);
    EXPECT_EQ(S().RowAttrs(2, 1, 78), Attrs({{78, 0x70}}));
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
  EXPECT_EQ(Title().substr(0, 10), "only (1/1)");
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
  EXPECT_EQ(S().At(5, 7).Attr, 0x0E);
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
  EXPECT_EQ(S().RowText(2, 1, 79), " " + std::string(70, 'w') + " (1/1)  ");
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
  EXPECT_EQ(S().At(2, 2).Attr, 0x71);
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

// F1 shows the help box over the page and the help's keys on the key line;
// while it is up Esc closes it instead of ending the selection, and so does
// F1 again.
TEST_F(SelectionScreenTest, F1OpensTheHelpAndEscOrF1ClosesIt) {
  AddGroup("fido.test", kArticles);
  Start();
  auto shows_help = [this] {
    return S().RowText(6, 2, 76).find(" Клавиши "_cp866) != std::string::npos;
  };
  for (std::uint16_t close : {tui::kbEsc, tui::kbF1}) {
    terminal_->Push(tui::Event::Key(tui::kbF1));
    terminal_->Push(tui::Event::Key(tui::kbSpace));  // does nothing behind the box
    terminal_->Push(tui::Event::Key(close));
    Run({});
    EXPECT_FALSE(shows_help());
    EXPECT_EQ(RunningTotals().MarkedCount(), 0u);
    const tui::Screen& open = terminal_->History()[terminal_->History().size() - 3];
    EXPECT_NE(open.RowText(4, 2, 76).find(" Клавиши "_cp866), std::string::npos);
    EXPECT_EQ(open.RowText(6, 4, 13), std::string("Пробел, Enter"_cp866));
    std::string help_keys(" Esc или F1 Закрыть помощь"_cp866);
    EXPECT_EQ(open.RowText(23, 1, help_keys.size()), help_keys);
  }
  EXPECT_EQ(window_->CurrentMode(), SelectionWindow::Mode::kBrowse);
}

std::vector<std::uint16_t> Typed(std::string_view text) {
  std::vector<std::uint16_t> keys;
  for (char c : text) keys.push_back(tui::KeyCodeOfChar(static_cast<unsigned char>(c)));
  return keys;
}

// The text is looked for in subjects and authors, in any letter case
// (Cyrillic too), from the focused article on, through the following
// groups and round again; the page of the article found is shown.
TEST_F(SelectionScreenTest, SlashFindsAcrossGroupsAndNFindsTheNext) {
  AddGroup("a.one",
           {{" ", ' ', "1", "ivan", "Про модемы"_cp866.data()}, {" ", ' ', "1", "x", "Zzz"}});
  AddGroup("b.two",
           {{" ", ' ', "1", "olga", "Alpha"}, {" ", ' ', "1", "МОДЕМщик"_cp866.data(), "Beta"}});
  Start();
  for (std::uint16_t k : Typed("/")) terminal_->Push(tui::Event::Key(k));
  for (std::uint16_t k : Typed("мод"_cp866)) terminal_->Push(tui::Event::Key(k));
  terminal_->Push(tui::Event::Key(tui::kbEnter));
  Run({});
  // From the first article (Zzz sorts first) on: page 1's other article,
  // then the author of page 2's Beta, then round to page 1 again.
  EXPECT_EQ(FocusedList(), window_->Lists()[0]);
  EXPECT_EQ(FocusedList()->Focused(), 1);
  Keys({tui::KeyCodeOfChar('n')});
  EXPECT_EQ(FocusedList(), window_->Lists()[1]);
  EXPECT_EQ(FocusedList()->Focused(), 1);
  EXPECT_EQ(Title().substr(0, 11), "b.two (2/2)");
  Keys({tui::KeyCodeOfChar('n')});
  EXPECT_EQ(FocusedList(), window_->Lists()[0]);
  EXPECT_EQ(FocusedList()->Focused(), 1);
  // A text that no article holds says so (until the next key) and leaves
  // the focus.
  for (std::uint16_t k : Typed("/qq")) terminal_->Push(tui::Event::Key(k));
  terminal_->Push(tui::Event::Key(tui::kbEnter));
  Run({});
  EXPECT_EQ(FocusedList(), window_->Lists()[0]);
  std::string said(" Не найдено: qq"_cp866);
  const tui::Screen& after = terminal_->History()[terminal_->History().size() - 2];
  EXPECT_EQ(after.RowText(23, 1, said.size()), said);
  // Esc gives up the prompt without ending the selection; the screen
  // ends only with the Esc that Run adds.
  for (std::uint16_t k : Typed("/x")) terminal_->Push(tui::Event::Key(k));
  terminal_->Push(tui::Event::Key(tui::kbEsc));
  Run({});
  EXPECT_EQ(window_->CurrentMode(), SelectionWindow::Mode::kBrowse);
}

// + marks the whole group and - unmarks it, whatever was marked before,
// and the totals follow.
TEST_F(SelectionScreenTest, PlusAndMinusMarkAndUnmarkTheGroup) {
  AddGroup("a.one", kArticles);
  AddGroup("b.two", {{" ", ' ', "5", "zoe", "Zeta"}});
  Start();
  Keys({tui::kbSpace, tui::KeyCodeOfChar('+')});
  EXPECT_EQ(S().RowText(4, 72, 6), "     3");
  EXPECT_EQ(S().RowText(5, 67, 11), "      15.8K");
  EXPECT_EQ(S().At(5, 9).Attr, 0x0E);
  Keys({tui::kbTab, tui::KeyCodeOfChar('+'), tui::kbTab, tui::KeyCodeOfChar('-')});
  EXPECT_EQ(S().RowText(4, 72, 6), "     1");
  EXPECT_EQ(S().RowText(5, 67, 11), "          5");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(groups_.At(0).Articles.At(i).Marked) << i;
  EXPECT_TRUE(groups_.At(1).Articles.At(0).Marked);
}

// Alt with a letter goes to the next page whose group starts with it (by
// the key's Latin or Cyrillic letter), round again from the last.
TEST_F(SelectionScreenTest, AltWithALetterGoesToTheGroupOfThatLetter) {
  for (const char* name : {"alt.one", "fido.two", "fido.three", "relcom.four"})
    AddGroup(name, kArticles);
  const struct {
    std::uint16_t Key;
    std::size_t Page;  // in group order: alt.one, fido.three, fido.two, relcom.four
  } steps[] = {{tui::AltKeyCodeOfChar('F'), 1}, {tui::AltKeyCodeOfChar('F'), 2},
               {tui::AltKeyCodeOfChar('F'), 1}, {tui::AltKeyCodeOfChar('R'), 3},
               {tui::AltKeyCodeOfChar('A'), 0}, {tui::AltKeyCodeOfChar('Q'), 0}};
  Start();
  for (const auto& step : steps) {
    Keys({step.Key});
    EXPECT_EQ(FocusedList(), window_->Lists()[step.Page]) << step.Page;
  }
}

}  // namespace
}  // namespace vornik

#include "selector/selection_window.h"

#include <algorithm>

#include "common/cp866.h"
#include "selector/article_list_view.h"
#include "selector/group_title.h"
#include "selector/info_line.h"
#include "selector/marked_totals.h"
#include "tui/scroll_bar.h"

namespace vornik {
namespace {

using common::operator""_cp866;

constexpr std::string_view kAboutLine = "VORNIK  Выбор статей из списков"_cp866;

// Colours 1 to 32 are the application's 32 to 63, then 128 and 129.
std::string WindowPalette() {
  std::string palette;
  for (int k = 1; k <= 32; ++k) palette += static_cast<char>(31 + k);
  palette += static_cast<char>(128);
  palette += static_cast<char>(129);
  return palette;
}

struct InfoLinePlace {
  std::uint16_t Command;
  tui::Rect (*Bounds)(int w);
  std::uint8_t GrowMode;  // the same places at any other width
};

constexpr std::uint8_t kFollowRight = tui::gfGrowLoX | tui::gfGrowHiX;

// In insertion order.
constexpr InfoLinePlace kInfoLines[] = {
    {cmArticleAuthor, [](int w) { return tui::Rect(1, 4, w - 8, 5); }, tui::gfGrowHiX},
    {cmArticleSize, [](int) { return tui::Rect(1, 5, 6, 6); }, 0},
    {cmMarkedSize, [](int w) { return tui::Rect(w - 13, 5, w - 2, 6); }, kFollowRight},
    {cmMarkedCount, [](int w) { return tui::Rect(w - 8, 4, w - 2, 5); }, kFollowRight},
};

tui::Rect TitleBounds(int w) { return tui::Rect(1, 2, std::min(79, w - 1), 3); }

void AddPage(SelectionWindow& window, NewsGroup& group, int page, int pages, int w, int h) {
  auto* h_bar = window.Add(std::make_unique<tui::ScrollBar>(tui::Rect(17, h - 1, w - 1, h)));
  h_bar->Options |= tui::ofPostProcess;
  h_bar->GrowMode = tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
  auto* v_bar = window.Add(std::make_unique<tui::ScrollBar>(tui::Rect(w - 1, 7, w, h - 1)));
  v_bar->GrowMode = tui::gfGrowLoX | tui::gfGrowHiX | tui::gfGrowHiY;
  auto* list = window.Add(std::make_unique<ArticleListView>(tui::Rect(1, 7, w - 1, h - 1), h_bar,
                                                            v_bar, group.Articles));
  list->GrowMode = tui::gfGrowHiX | tui::gfGrowHiY;
  window.AddList(list);
  window.AddTitle(window.Add(std::make_unique<GroupTitle>(
      TitleBounds(w), GroupTitleText(group.Name, page, pages).view(), list)));
}

}  // namespace

SelectionWindow::SelectionWindow(const tui::Rect& bounds) : tui::Dialog(bounds, kAboutLine) {
  GrowMode = tui::gfGrowHiX | tui::gfGrowHiY;
  SetPalette(WindowPalette());
}

void SelectionWindow::ChangeBounds(const tui::Rect& bounds) {
  tui::Dialog::ChangeBounds(bounds);
  for (tui::View* title : titles_) title->ChangeBounds(TitleBounds(Size().X));
}

std::unique_ptr<SelectionWindow> BuildSelectionWindow(GroupTable& groups, int width, int height) {
  auto window = std::make_unique<SelectionWindow>(tui::Rect(0, 0, width, height));
  int pages = static_cast<int>(groups.Count());
  for (int i = 0; i < pages; ++i)
    AddPage(*window, groups.At(static_cast<std::size_t>(i)), i + 1, pages, width, height);
  for (const InfoLinePlace& place : kInfoLines)
    window->Add(std::make_unique<InfoLine>(place.Bounds(width), place.Command))->GrowMode =
        place.GrowMode;
  if (!window->Lists().empty()) window->Lists().front()->Select();
  common::ShortString size = FormatMarkedSize(0);
  common::ShortString count = FormatMarkedCount(0);
  tui::View::Message(window.get(), tui::evBroadcast, cmMarkedSize, &size);
  tui::View::Message(window.get(), tui::evBroadcast, cmMarkedCount, &count);
  return window;
}

}  // namespace vornik

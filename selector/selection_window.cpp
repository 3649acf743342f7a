#include "selector/selection_window.h"

#include <algorithm>

#include "common/cp866.h"
#include "selector/article_list_view.h"
#include "selector/article_search.h"
#include "selector/group_title.h"
#include "selector/key_help.h"
#include "selector/key_line.h"
#include "selector/marked_totals.h"
#include "tui/keys.h"
#include "tui/label.h"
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

// An information line: a label without a link, always highlighted, whose
// text is replaced by the string of the one broadcast command it belongs to.
class InfoLine : public tui::Label {
 public:
  InfoLine(const tui::Rect& bounds, std::uint16_t command)
      : tui::Label(bounds, "", nullptr), command_(command) {
    light_ = true;
  }

  void HandleEvent(tui::Event& event) override {
    tui::Label::HandleEvent(event);
    if (event.What == tui::evBroadcast && event.Command == command_ && event.Info != nullptr) {
      SetText(static_cast<const common::ShortString*>(event.Info)->view());
      DrawView();
      ClearEvent(event);
    }
  }

 private:
  std::uint16_t command_;
};

struct InfoLinePlace {
  std::uint16_t Command;
  tui::Rect (*Bounds)(int w);
  std::uint8_t GrowMode;  // the same places at any other width
};

constexpr std::uint8_t kFollowRight = tui::gfGrowLoX | tui::gfGrowHiX;

// In insertion order. The author line ends where the counters' labels
// begin.
constexpr InfoLinePlace kInfoLines[] = {
    {cmArticleAuthor, [](int w) { return tui::Rect(1, 4, w - 18, 5); }, tui::gfGrowHiX},
    {cmArticleSize, [](int) { return tui::Rect(1, 5, 6, 6); }, 0},
    {cmMarkedSize, [](int w) { return tui::Rect(w - 13, 5, w - 2, 6); }, kFollowRight},
    {cmMarkedCount, [](int w) { return tui::Rect(w - 8, 4, w - 2, 5); }, kFollowRight},
};

// The counters' labels, just left of them.
struct CounterLabel {
  std::string_view Text;
  tui::Rect (*Bounds)(int w);
};
const CounterLabel kCounterLabels[] = {
    {"Отмечено:"_cp866, [](int w) { return tui::Rect(w - 18, 4, w - 8, 5); }},
    {"Объём:"_cp866, [](int w) { return tui::Rect(w - 20, 5, w - 13, 6); }},
};

// What the prompt takes, so that it fits the key line at 80 columns.
constexpr std::size_t kMaxSearchText = 40;

tui::Rect TitleBounds(int w) { return tui::Rect(1, 2, std::min(79, w - 1), 3); }

void AddPage(SelectionWindow& window, NewsGroup& group, int page, int pages, int w, int h) {
  auto* h_bar = window.Add(std::make_unique<tui::ScrollBar>(tui::Rect(17, h - 1, w - 1, h)));
  h_bar->Options |= tui::ofPostProcess;
  h_bar->GrowMode = tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
  auto* v_bar = window.Add(std::make_unique<tui::ScrollBar>(tui::Rect(w - 1, 7, w, h - 2)));
  v_bar->GrowMode = tui::gfGrowLoX | tui::gfGrowHiX | tui::gfGrowHiY;
  // The row above the bottom edge is the key line's.
  auto* list = window.Add(std::make_unique<ArticleListView>(tui::Rect(1, 7, w - 1, h - 2), h_bar,
                                                            v_bar, group.Articles));
  list->GrowMode = tui::gfGrowHiX | tui::gfGrowHiY;
  window.AddList(list);
  window.AddTitle(window.Add(std::make_unique<GroupTitle>(
      TitleBounds(w), GroupTitleText(group.Name, page, pages).view(), list)));
}

}  // namespace

SelectionWindow::SelectionWindow(const tui::Rect& bounds, GroupTable& groups)
    : tui::Dialog(bounds, kAboutLine), groups_(&groups) {
  GrowMode = tui::gfGrowHiX | tui::gfGrowHiY;
  SetPalette(WindowPalette());
}

void SelectionWindow::ChangeBounds(const tui::Rect& bounds) {
  tui::Dialog::ChangeBounds(bounds);
  for (tui::View* title : titles_) title->ChangeBounds(TitleBounds(Size().X));
  if (help_ != nullptr) help_->ChangeBounds(HelpView::Place(Size()));
}

std::size_t SelectionWindow::CurrentPage() const {
  for (std::size_t i = 0; i < lists_.size(); ++i)
    if (lists_[i] == Current()) return i;
  return 0;
}

void SelectionWindow::SetMode(Mode mode) {
  mode_ = mode;
  if (help_ != nullptr) {
    if (mode == Mode::kHelp) {
      help_->MakeFirst();
      help_->Show();
    } else {
      help_->Hide();
    }
  }
  if (key_line_ == nullptr) return;
  switch (mode) {
    case Mode::kBrowse:
      key_line_->SetText(BrowseKeyLine());
      break;
    case Mode::kHelp:
      key_line_->SetText(HelpKeyLine());
      break;
    case Mode::kSearch:
      key_line_->SetText(SearchKeyLine(typed_));
      break;
  }
}

void SelectionWindow::HandleHelpKey(tui::Event& event) {
  if (event.KeyCode == tui::kbEsc || event.KeyCode == tui::kbF1) SetMode(Mode::kBrowse);
  ClearEvent(event);  // nothing else acts behind the help box
}

void SelectionWindow::HandleSearchKey(tui::Event& event) {
  unsigned char c = event.CharCode();
  if (event.KeyCode == tui::kbEsc) {
    SetMode(Mode::kBrowse);
  } else if (event.KeyCode == tui::kbEnter) {
    search_text_ = typed_;
    SetMode(Mode::kBrowse);
    SearchNext();
  } else if (event.KeyCode == tui::kbBack) {
    if (!typed_.empty()) typed_.pop_back();
    SetMode(Mode::kSearch);
  } else if (c >= ' ' && c != '~' && typed_.size() < kMaxSearchText) {
    // A tilde would start a highlight on the key line.
    typed_ += static_cast<char>(c);
    SetMode(Mode::kSearch);
  }
  ClearEvent(event);
}

bool SelectionWindow::HandleBrowseKey(tui::Event& event) {
  if (key_line_ != nullptr && key_line_->Text() != BrowseKeyLine()) SetMode(Mode::kBrowse);
  if (event.KeyCode == tui::kbF1) {
    SetMode(Mode::kHelp);
  } else if (event.CharCode() == '/') {
    typed_.clear();
    SetMode(Mode::kSearch);
  } else if (event.CharCode() == 'n' || event.CharCode() == 'N') {
    SearchNext();
  } else {
    return false;
  }
  ClearEvent(event);
  return true;
}

void SelectionWindow::SearchNext() {
  if (search_text_.empty() || lists_.empty()) return;
  std::size_t page = CurrentPage();
  ArticlePlace from{page, static_cast<std::size_t>(std::max(0, lists_[page]->Focused()))};
  std::optional<ArticlePlace> found = FindNextArticle(*groups_, from, search_text_);
  if (!found) {
    if (key_line_ != nullptr) key_line_->SetText(NotFoundKeyLine(search_text_));
    return;
  }
  ArticleListView* list = lists_[found->Group];
  if (list != Current()) list->Select();
  list->FocusItem(static_cast<int>(found->Item));
  list->DrawView();
}

void SelectionWindow::JumpToLetter(tui::Event& event) {
  unsigned char latin = tui::GetAltLatinChar(event.KeyCode);
  unsigned char other = tui::GetAltChar(event.KeyCode);
  if ((latin == 0 && other == 0) || lists_.empty()) return;
  std::size_t page = CurrentPage();
  for (std::size_t step = 1; step <= lists_.size(); ++step) {
    std::size_t next = (page + step) % lists_.size();
    const common::ShortString& name = groups_->At(next).Name;
    unsigned char first = name.empty() ? 0 : FoldCp866(static_cast<unsigned char>(name[0]));
    if (first != 0 && (first == latin || first == other)) {
      if (lists_[next] != Current()) lists_[next]->Select();
      ClearEvent(event);
      return;
    }
  }
}

void SelectionWindow::HandleEvent(tui::Event& event) {
  if (event.What == tui::evKeyDown) {
    if (mode_ == Mode::kHelp) return HandleHelpKey(event);
    if (mode_ == Mode::kSearch) return HandleSearchKey(event);
    if (HandleBrowseKey(event)) return;
  }
  tui::Dialog::HandleEvent(event);
  if (event.What == tui::evKeyDown) JumpToLetter(event);
}

std::unique_ptr<SelectionWindow> BuildSelectionWindow(GroupTable& groups, int width, int height) {
  auto window = std::make_unique<SelectionWindow>(tui::Rect(0, 0, width, height), groups);
  int pages = static_cast<int>(groups.Count());
  for (int i = 0; i < pages; ++i)
    AddPage(*window, groups.At(static_cast<std::size_t>(i)), i + 1, pages, width, height);
  for (const InfoLinePlace& place : kInfoLines)
    window->Add(std::make_unique<InfoLine>(place.Bounds(width), place.Command))->GrowMode =
        place.GrowMode;
  for (const CounterLabel& label : kCounterLabels)
    window->Add(std::make_unique<tui::Label>(label.Bounds(width), label.Text, nullptr))->GrowMode =
        kFollowRight;
  auto* key_line = window->Add(
      std::make_unique<KeyLine>(tui::Rect(1, height - 2, width - 1, height - 1), BrowseKeyLine()));
  key_line->GrowMode = tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
  window->SetKeyLine(key_line);
  auto* help = window->Add(std::make_unique<HelpView>(HelpView::Place(tui::Point{width, height})));
  help->Hide();
  window->SetHelp(help);
  if (!window->Lists().empty()) window->Lists().front()->Select();
  common::ShortString size = FormatMarkedSize(0);
  common::ShortString count = FormatMarkedCount(0);
  tui::View::Message(window.get(), tui::evBroadcast, cmMarkedSize, &size);
  tui::View::Message(window.get(), tui::evBroadcast, cmMarkedCount, &count);
  return window;
}

}  // namespace vornik

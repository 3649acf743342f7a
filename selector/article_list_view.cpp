#include "selector/article_list_view.h"

#include <vector>

#include "common/text.h"
#include "selector/marked_totals.h"
#include "tui/group.h"
#include "tui/scroll_bar.h"

namespace vornik {
namespace {

// Colours of the view's palette.
enum : int {
  kNormalActive = 1,
  kNormalPassive = 2,
  kFocusedColor = 3,
  kSelectedColor = 4,
  kDividerColor = 5,
  kFocusedMarkedColor = 6,
  kMarkedColor = 7,
};

constexpr char kPalette[] = {26, 26, 27, 28, 29, 33, 34};
constexpr int kFriendWidth = 10;
constexpr int kDividerColumn = 12;
constexpr int kSubjectColumn = 16;
constexpr unsigned char kDivider = 0xB3;
constexpr unsigned char kLeftTriangle = 0x11;
constexpr unsigned char kRightTriangle = 0x10;
constexpr int kIndentPageStep = 3;

void Broadcast(tui::View* owner, std::uint16_t command, const common::ShortString& text) {
  tui::View::Message(owner, tui::evBroadcast, command, &text);
}

}  // namespace

ArticleListView::ArticleListView(const tui::Rect& bounds, tui::ScrollBar* h_bar,
                                 tui::ScrollBar* v_bar, ArticleTable& list)
    : tui::ListViewer(bounds, h_bar, v_bar), list_(&list) {
  Options |= tui::ofTopSelect;
  SetRange(static_cast<int>(list.Count()));
  if (h_bar != nullptr) h_bar->SetParams(0, 0, kMaxIndent, kIndentPageStep, 1);
}

std::string ArticleListView::GetText(int item) const {
  return list_->At(static_cast<std::size_t>(item)).Subject().str();
}

common::ShortString ArticleListView::GetPrefixText(int item) const {
  const ArticleEntry& entry = list_->At(static_cast<std::size_t>(item));
  return common::PadLeft(entry.FriendName(), kFriendWidth) + " ? " +
         static_cast<char>(entry.ReplyFlag);
}

bool ArticleListView::IsMarked(int item) const {
  return list_->At(static_cast<std::size_t>(item)).Marked;
}

std::string_view ArticleListView::GetPalette() const {
  return std::string_view(kPalette, sizeof kPalette);
}

void ArticleListView::DrawRow(int row, tui::Cell* cells) {
  bool active = GetState(tui::sfSelected | tui::sfActive);
  int w = Size().X;
  int item = TopItem() + row;
  bool exists = item < Range();
  int color = active ? kNormalActive : kNormalPassive;
  if (active && item == Focused() && Range() > 0) {
    color = IsMarked(item) ? kFocusedMarkedColor : kFocusedColor;
    SetCursor(1, row);
  } else if (exists && IsSelected(item)) {
    color = kSelectedColor;
  } else if (exists && IsMarked(item)) {
    color = kMarkedColor;
  }
  std::uint8_t attr = GetColor(color);
  for (int x = 0; x < w; ++x) cells[x] = tui::Cell{' ', attr};
  auto put = [&](int x, unsigned char c, std::uint8_t a) {
    if (x >= 0 && x < w) cells[x] = tui::Cell{c, a};
  };
  if (exists) {
    common::ShortString prefix = GetPrefixText(item);
    for (std::size_t i = 0; i < prefix.size(); ++i) put(1 + static_cast<int>(i), prefix[i], attr);
    common::ShortString subject = list_->At(static_cast<std::size_t>(item)).Subject();
    int indent = HScrollBar() != nullptr ? HScrollBar()->Value() : 0;
    common::ShortString shown = subject.From(indent + 1);
    for (std::size_t i = 0; i < shown.size() && kSubjectColumn + static_cast<int>(i) < w; ++i)
      put(kSubjectColumn + static_cast<int>(i), shown[i], attr);
    if (indent > 0) put(kSubjectColumn, kLeftTriangle, attr);
    if (static_cast<int>(subject.size()) > indent + w - kSubjectColumn)
      put(w - 1, kRightTriangle, attr);
  }
  put(kDividerColumn, kDivider, GetColor(kDividerColor));
}

void ArticleListView::Draw() {
  int w = Size().X;
  if (w <= 0) return;
  std::vector<tui::Cell> cells(static_cast<std::size_t>(w));
  for (int row = 0; row < Size().Y; ++row) {
    DrawRow(row, cells.data());
    WriteCells(0, row, cells.data(), w);
  }
}

void ArticleListView::ToggleFocused() {
  if (Focused() >= Range()) return;
  MarkedTotals& totals = RunningTotals();
  totals.Toggle(list_->At(static_cast<std::size_t>(Focused())));
  Broadcast(Owner(), cmMarkedSize, totals.MarkedSizeText());
  Broadcast(Owner(), cmMarkedCount, totals.MarkedCountText());
  if (Focused() < Range() - 1) FocusItem(Focused() + 1);
}

void ArticleListView::MarkAll(bool marked) {
  MarkedTotals& totals = RunningTotals();
  if (totals.MarkAll(*list_, marked) == 0) return;
  Broadcast(Owner(), cmMarkedSize, totals.MarkedSizeText());
  Broadcast(Owner(), cmMarkedCount, totals.MarkedCountText());
  DrawView();
}

void ArticleListView::HandleEvent(tui::Event& event) {
  if (event.What == tui::evKeyDown && event.KeyCode == tui::kbEnter) event.KeyCode = tui::kbSpace;
  if (event.What == tui::evKeyDown && (event.CharCode() == '+' || event.CharCode() == '-')) {
    MarkAll(event.CharCode() == '+');
    ClearEvent(event);
    return;
  }
  tui::ListViewer::HandleEvent(event);
  if (event.What == tui::evBroadcast && event.Command == tui::cmListItemSelected) {
    ToggleFocused();
    DrawView();
    ClearEvent(event);
  }
}

void ArticleListView::ShowBars(bool show) {
  for (tui::ScrollBar* bar : {HScrollBar(), VScrollBar()}) {
    if (bar == nullptr) continue;
    if (show) {
      // Up with the list: nothing else lies in the bars' places, and the
      // drawing then finds them near the top, not below every other page.
      bar->MakeFirst();
      bar->Show();
    } else {
      bar->Hide();
    }
  }
}

void ArticleListView::SetState(std::uint16_t flag, bool enable) {
  tui::ListViewer::SetState(flag, enable);
  if (flag == tui::sfExposed) return;
  if (flag == tui::sfFocused) {
    ShowBars(enable);
    if (Range() > 0) FocusItem(Focused());
  } else {
    ShowBars(false);
  }
}

void ArticleListView::FocusItem(int item) {
  tui::ListViewer::FocusItem(item);
  const ArticleEntry& entry = list_->At(static_cast<std::size_t>(item));
  Broadcast(Owner(), cmArticleSize, entry.SizeText());
  Broadcast(Owner(), cmArticleAuthor, entry.Author());
}

}  // namespace vornik

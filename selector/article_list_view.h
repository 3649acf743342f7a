// The list of one group's articles on its page: friend name, reply flag and
// subject per row, marked rows in their own colours, and marking with Space
// (Enter and a double click do the same), + and - for the whole group. It
// reports the focused article and the running totals to the window's
// information lines.
#ifndef SELECTOR_ARTICLE_LIST_VIEW_H_
#define SELECTOR_ARTICLE_LIST_VIEW_H_

#include <cstdint>
#include <string>

#include "common/short_string.h"
#include "selector/article_table.h"
#include "tui/list_viewer.h"

namespace vornik {

// Broadcasts to the window; each carries a const common::ShortString*.
inline constexpr std::uint16_t cmArticleSize = 1000;
inline constexpr std::uint16_t cmArticleAuthor = 1001;
inline constexpr std::uint16_t cmMarkedSize = 1002;
inline constexpr std::uint16_t cmMarkedCount = 1003;

// How far the subject can be shifted to the left.
inline constexpr int kMaxIndent = 42;

class ArticleListView : public tui::ListViewer {
 public:
  // The table is not owned and must outlive the view.
  ArticleListView(const tui::Rect& bounds, tui::ScrollBar* h_bar, tui::ScrollBar* v_bar,
                  ArticleTable& list);

  ArticleTable& List() const { return *list_; }

  std::string GetText(int item) const override;
  // The friend name right-aligned in 10, " ? " and the reply flag.
  common::ShortString GetPrefixText(int item) const;
  bool IsMarked(int item) const;
  // Marks (+) or unmarks (-) every article of the group and tells the
  // totals lines.
  void MarkAll(bool marked);

  void Draw() override;
  std::string_view GetPalette() const override;
  void HandleEvent(tui::Event& event) override;
  void SetState(std::uint16_t flag, bool enable) override;
  void FocusItem(int item) override;

 private:
  void ToggleFocused();
  void ShowBars(bool show);
  void DrawRow(int row, tui::Cell* cells);

  ArticleTable* list_;
};

}  // namespace vornik

#endif  // SELECTOR_ARTICLE_LIST_VIEW_H_

// The selection window: one page per group (title, article list, two
// scroll bars) stacked in one place, and four information lines above.
#ifndef SELECTOR_SELECTION_WINDOW_H_
#define SELECTOR_SELECTION_WINDOW_H_

#include <memory>
#include <vector>

#include "selector/group_table.h"
#include "tui/dialog.h"

namespace vornik {

class ArticleListView;

class SelectionWindow : public tui::Dialog {
 public:
  SelectionWindow(const tui::Rect& bounds);

  // The page lists in group order.
  const std::vector<ArticleListView*>& Lists() const { return lists_; }
  void AddList(ArticleListView* list) { lists_.push_back(list); }
  void AddTitle(tui::View* title) { titles_.push_back(title); }

  // The titles keep their 78 columns, but stay inside a narrower frame.
  void ChangeBounds(const tui::Rect& bounds) override;

 private:
  std::vector<ArticleListView*> lists_;
  std::vector<tui::View*> titles_;
};

// Builds the window over the whole screen of width x height for the
// groups, which must outlive it; page 1 is selected and the totals lines
// read 0.
std::unique_ptr<SelectionWindow> BuildSelectionWindow(GroupTable& groups, int width, int height);

}  // namespace vornik

#endif  // SELECTOR_SELECTION_WINDOW_H_

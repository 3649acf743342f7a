// The selection window: one page per group (title, article list, two
// scroll bars) stacked in one place, and four information lines above.
#ifndef SELECTOR_SELECTION_WINDOW_H_
#define SELECTOR_SELECTION_WINDOW_H_

#include <memory>
#include <string>
#include <vector>

#include "selector/group_table.h"
#include "tui/dialog.h"

namespace vornik {

class ArticleListView;
class HelpView;
class KeyLine;

// Besides browsing the pages, the window has two states of its own: the
// help box (F1; Esc or F1 closes it) and the search prompt (/; Enter
// searches, Esc gives up). The key line shows the keys of the state.
class SelectionWindow : public tui::Dialog {
 public:
  enum class Mode { kBrowse, kHelp, kSearch };

  // The groups are not owned and must outlive the window.
  SelectionWindow(const tui::Rect& bounds, GroupTable& groups);

  // The page lists in group order.
  const std::vector<ArticleListView*>& Lists() const { return lists_; }
  void AddList(ArticleListView* list) { lists_.push_back(list); }
  void AddTitle(tui::View* title) { titles_.push_back(title); }

  void SetKeyLine(KeyLine* key_line) { key_line_ = key_line; }
  void SetHelp(HelpView* help) { help_ = help; }
  Mode CurrentMode() const { return mode_; }

  // The titles keep their 78 columns, but stay inside a narrower frame.
  void ChangeBounds(const tui::Rect& bounds) override;
  void HandleEvent(tui::Event& event) override;

 private:
  void HandleHelpKey(tui::Event& event);
  void HandleSearchKey(tui::Event& event);
  // F1, / and n; true when the key was one of them.
  bool HandleBrowseKey(tui::Event& event);
  // Alt with a letter: the next page whose group name starts with it.
  void JumpToLetter(tui::Event& event);
  void SearchNext();
  void SetMode(Mode mode);
  // The page of the focused list, 0 when none has the focus.
  std::size_t CurrentPage() const;

  GroupTable* groups_;
  std::vector<ArticleListView*> lists_;
  std::vector<tui::View*> titles_;
  KeyLine* key_line_ = nullptr;
  HelpView* help_ = nullptr;
  Mode mode_ = Mode::kBrowse;
  std::string typed_;        // the prompt's text so far
  std::string search_text_;  // what n looks for
};

// Builds the window over the whole screen of width x height for the
// groups, which must outlive it; page 1 is selected and the totals lines
// read 0.
std::unique_ptr<SelectionWindow> BuildSelectionWindow(GroupTable& groups, int width, int height);

}  // namespace vornik

#endif  // SELECTOR_SELECTION_WINDOW_H_

// The title line of one page, linked to the page's list. All titles lie in
// the same place; when its list receives the focus, a title raises itself
// above the others and then puts its list back on top.
#ifndef SELECTOR_GROUP_TITLE_H_
#define SELECTOR_GROUP_TITLE_H_

#include "common/short_string.h"
#include "tui/label.h"

namespace vornik {

// The 77 characters of page `page` of `pages`: the name from the first,
// blanks, "(page/pages)" ending at the 76th, a blank.
common::ShortString GroupTitleText(const common::ShortString& name, int page, int pages);

class GroupTitle : public tui::Label {
 public:
  GroupTitle(const tui::Rect& bounds, std::string_view text, tui::View* list);

  void HandleEvent(tui::Event& event) override;

 private:
  void Raise();
};

}  // namespace vornik

#endif  // SELECTOR_GROUP_TITLE_H_

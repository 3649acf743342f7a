#include "selector/group_title.h"

#include "common/text.h"

namespace vornik {
namespace {

constexpr int kTitleLength = 77;
constexpr int kCounterEnd = 76;

}  // namespace

// The counter follows the name, so that it is seen beside it at any
// width; a long name is cut to leave it room.
common::ShortString GroupTitleText(const common::ShortString& name, int page, int pages) {
  common::ShortString counter =
      "(" + common::LongToText(page) + "/" + common::LongToText(pages) + ")";
  std::size_t room = static_cast<std::size_t>(kCounterEnd) - counter.size() - 1;
  std::string text(name.view().substr(0, room));
  if (!text.empty()) text += ' ';
  text += counter.view();
  text.resize(kTitleLength, ' ');
  return common::ShortString(text);
}

GroupTitle::GroupTitle(const tui::Rect& bounds, std::string_view text, tui::View* list)
    : tui::Label(bounds, text, list) {}

// Selecting the title with the top-select option and then its list again
// leaves both on top, the list uppermost, with the focus where it was; the
// same order is made here without passing the focus to and fro, which
// would tell every view of every page about it four more times.
void GroupTitle::Raise() {
  MakeFirst();
  Link()->MakeFirst();
}

void GroupTitle::HandleEvent(tui::Event& event) {
  bool was_highlighted = Highlighted();
  tui::Label::HandleEvent(event);
  if (!was_highlighted && Highlighted()) Raise();
}

}  // namespace vornik

#include "selector/group_title.h"

#include "common/text.h"

namespace vornik {
namespace {

constexpr int kTitleLength = 77;
constexpr int kCounterEnd = 76;

}  // namespace

common::ShortString GroupTitleText(const common::ShortString& name, int page, int pages) {
  std::string text(kTitleLength, ' ');
  text.replace(0, std::min<std::size_t>(name.size(), kTitleLength),
               name.view().substr(0, kTitleLength));
  common::ShortString counter =
      "(" + common::LongToText(page) + "/" + common::LongToText(pages) + ")";
  text.replace(static_cast<std::size_t>(kCounterEnd) - counter.size(), counter.size(),
               counter.view());
  text[kTitleLength - 1] = ' ';
  return common::ShortString(text);
}

GroupTitle::GroupTitle(const tui::Rect& bounds, std::string_view text, tui::View* list)
    : tui::Label(bounds, text, list) {}

void GroupTitle::Raise() {
  raising_ = true;
  constexpr std::uint16_t kRaiseOptions = tui::ofSelectable | tui::ofTopSelect;
  Options |= kRaiseOptions;
  Select();
  Options &= static_cast<std::uint16_t>(~kRaiseOptions);
  Link()->Select();
  raising_ = false;
}

void GroupTitle::HandleEvent(tui::Event& event) {
  bool was_highlighted = Highlighted();
  tui::Label::HandleEvent(event);
  if (!was_highlighted && Highlighted() && !raising_) Raise();
}

}  // namespace vornik

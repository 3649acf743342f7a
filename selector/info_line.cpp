#include "selector/info_line.h"

#include "common/short_string.h"

namespace vornik {

InfoLine::InfoLine(const tui::Rect& bounds, std::uint16_t command)
    : tui::Label(bounds, "", nullptr), command_(command) {
  light_ = true;
}

void InfoLine::HandleEvent(tui::Event& event) {
  tui::Label::HandleEvent(event);
  if (event.What == tui::evBroadcast && event.Command == command_ && event.Info != nullptr) {
    SetText(static_cast<const common::ShortString*>(event.Info)->view());
    DrawView();
    ClearEvent(event);
  }
}

}  // namespace vornik

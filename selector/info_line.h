// An information line of the selection window: a label without a link,
// always highlighted, whose text is replaced by the string of the one
// broadcast command it belongs to.
#ifndef SELECTOR_INFO_LINE_H_
#define SELECTOR_INFO_LINE_H_

#include <cstdint>

#include "tui/label.h"

namespace vornik {

class InfoLine : public tui::Label {
 public:
  InfoLine(const tui::Rect& bounds, std::uint16_t command);

  std::uint16_t Command() const { return command_; }
  void HandleEvent(tui::Event& event) override;

 private:
  std::uint16_t command_;
};

}  // namespace vornik

#endif  // SELECTOR_INFO_LINE_H_

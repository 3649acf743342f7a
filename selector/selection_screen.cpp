#include "selector/selection_screen.h"

#include <memory>

#include "selector/selector_app.h"
#include "tui/ncurses_terminal.h"

namespace vornik {

void RunSelectionScreen(GroupTable& groups) {
  std::unique_ptr<tui::Terminal> terminal = tui::MakeNcursesTerminal();
  RunSelectionScreenOn(*terminal, groups);
}

}  // namespace vornik

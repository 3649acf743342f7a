// The selector's application: no desktop, menu or status line, one palette
// for every screen.
#ifndef SELECTOR_SELECTOR_APP_H_
#define SELECTOR_SELECTOR_APP_H_

#include "selector/group_table.h"
#include "tui/application.h"
#include "tui/terminal.h"

namespace vornik {

class SelectorApp : public tui::Application {
 public:
  explicit SelectorApp(tui::Terminal& terminal);
};

// RunSelectionScreen's work on a given terminal: true when the user closed
// the window, false when the terminal went away.
bool RunSelectionScreenOn(tui::Terminal& terminal, GroupTable& groups);

}  // namespace vornik

#endif  // SELECTOR_SELECTOR_APP_H_

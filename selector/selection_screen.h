// The full-screen selection: one page per group, until the user closes it.
#ifndef SELECTOR_SELECTION_SCREEN_H_
#define SELECTOR_SELECTION_SCREEN_H_

#include "common/failure.h"
#include "selector/group_table.h"
#include "tui/application.h"
#include "tui/terminal.h"

namespace vornik {

// The selector's application: no desktop, menu or status line, one palette
// for every screen.
class SelectorApp : public tui::Application {
 public:
  explicit SelectorApp(tui::Terminal& terminal);
};

// RunSelectionScreen's work on a given terminal: true when the user closed
// the window, false when the terminal went away.
bool RunSelectionScreenOn(tui::Terminal& terminal, GroupTable& groups);

// Runs the screen over the groups (at least one, each with an article) and
// restores the terminal before it returns. Marks are left in the entries'
// Marked fields and counted in RunningTotals(). False with the failure, the
// terminal as it was, when standard output is no terminal, when terminfo
// does not know TERM, and when the terminal goes away while the screen is
// shown (then nothing may be requested or deleted).
bool RunSelectionScreen(GroupTable& groups, common::Failure* failure);

}  // namespace vornik

#endif  // SELECTOR_SELECTION_SCREEN_H_

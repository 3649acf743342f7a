#include "selector/selection_screen.h"

#include <memory>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/short_string.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "selector/selector_app.h"
#include "tui/ncurses_terminal.h"

namespace vornik {
namespace {

using common::operator""_cp866;

[[noreturn]] void TerminalProblemError(tui::TerminalProblem problem) {
  if (problem == tui::TerminalProblem::kNotATerminal)
    common::FatalError("Вывод не на терминал"_cp866);
  common::FatalError("Неизвестный терминал "_cp866 + common::ShortString(platform::TypedTextToCp866(
                                                         platform::GetEnvironment("TERM"))));
}

}  // namespace

void RunSelectionScreen(GroupTable& groups) {
  bool closed = false;
  {
    tui::OpenedTerminal terminal = tui::OpenNcursesTerminal();
    if (terminal.Opened == nullptr) TerminalProblemError(terminal.Problem);
    closed = RunSelectionScreenOn(*terminal.Opened, groups);
  }  // the terminal is back to what it was before the message
  if (!closed) common::FatalError("Терминал пропал, запрос не записан"_cp866);
}

}  // namespace vornik

#include "selector/selection_screen.h"

#include <memory>

#include "common/cp866.h"
#include "common/short_string.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "selector/selector_app.h"
#include "tui/ncurses_terminal.h"

namespace vornik {
namespace {

using common::operator""_cp866;

common::Failure TerminalProblemFailure(tui::TerminalProblem problem) {
  if (problem == tui::TerminalProblem::kNotATerminal)
    return common::MessageFailure("Вывод не на терминал"_cp866);
  return common::MessageFailure(
      ("Неизвестный терминал "_cp866 +
       common::ShortString(platform::TypedTextToCp866(platform::GetEnvironment("TERM"))))
          .str());
}

}  // namespace

bool RunSelectionScreen(GroupTable& groups, common::Failure* failure) {
  bool closed = false;
  {
    tui::OpenedTerminal terminal = tui::OpenNcursesTerminal();
    if (terminal.Opened == nullptr)
      return common::Fail(failure, TerminalProblemFailure(terminal.Problem));
    closed = RunSelectionScreenOn(*terminal.Opened, groups);
  }  // the terminal is back to what it was before the message
  if (closed) return true;
  return common::Fail(failure, common::MessageFailure("Терминал пропал, запрос не записан"_cp866));
}

}  // namespace vornik

#include "selector/selection_screen.h"

#include <memory>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/short_string.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "selector/selection_window.h"
#include "tui/ncurses_terminal.h"

namespace vornik {
namespace {

using common::operator""_cp866;

// Attribute bytes of colours 1 to 129.
constexpr unsigned char kAppPalette[129] = {
    0x71, 0x70, 0x78, 0x7F, 0x20, 0x28, 0x2F, 0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x1F,
    0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x3F, 0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F,
    0x7E, 0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E,
    0x70, 0x30, 0x3F, 0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31,
    0x13, 0x38, 0x00, 0x17, 0x1F, 0x1A, 0x71, 0x71, 0x1E, 0x17, 0x1F, 0x1E, 0x20, 0x2B, 0x2F,
    0x78, 0x2E, 0x10, 0x30, 0x3F, 0x3E, 0x70, 0x2F, 0x7A, 0x20, 0x12, 0x31, 0x31, 0x30, 0x2F,
    0x3E, 0x31, 0x13, 0x38, 0x00, 0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x30, 0x3F, 0x3E, 0x20,
    0x2B, 0x2F, 0x78, 0x2E, 0x30, 0x70, 0x7F, 0x7E, 0x1F, 0x2F, 0x1A, 0x20, 0x32, 0x31, 0x71,
    0x70, 0x2F, 0x7E, 0x71, 0x13, 0x38, 0x00, 0x2E, 0x3E,
};

// The colours that the selection window reaches, changed from the table
// above so that every text stands out from its background by at least
// 4.5:1 (WCAG 2) in the usual terminal palettes: white or yellow on light
// grey, cyan or green did not.
struct ColorChange {
  int Color;
  unsigned char Attr;
};
constexpr ColorChange kReadableColors[] = {
    {33, 0x70},   // the frame of the active window
    {34, 0x71},   // its close icon
    {39, 0x70},   // information lines, the title of the shown page
    {40, 0x71},   // keys between tildes: key line, help
    {58, 0x1F},   // the focused row
    {59, 0x70},   // the focused row of a passive list
    {128, 0x1E},  // the focused row, marked
    {129, 0x0E},  // a marked row
};

std::string ColorPalette() {
  std::string palette(reinterpret_cast<const char*>(kAppPalette), sizeof kAppPalette);
  for (const ColorChange& c : kReadableColors)
    palette[static_cast<std::size_t>(c.Color - 1)] = static_cast<char>(c.Attr);
  return palette;
}

// Without colours: bright text bold, the rest plain, and the list rows
// apart by the monochrome attributes (reverse for the focus, bold and
// underline for the marks) rather than by colour.
struct MonoColor {
  int Color;
  unsigned char Attr;
};
constexpr MonoColor kMonoListColors[] = {
    {57, 0x07},   // a row
    {58, 0x70},   // the focused row
    {59, 0x0F},   // the focused row of a passive list
    {128, 0x79},  // the focused row, marked
    {129, 0x09},  // a marked row
};

std::string MonochromePalette() {
  std::string palette;
  for (unsigned char attr : kAppPalette)
    palette += static_cast<char>((attr & 8) != 0 ? 0x0F : 0x07);
  for (const MonoColor& c : kMonoListColors)
    palette[static_cast<std::size_t>(c.Color - 1)] = static_cast<char>(c.Attr);
  return palette;
}

common::Failure TerminalProblemFailure(tui::TerminalProblem problem) {
  if (problem == tui::TerminalProblem::kNotATerminal)
    return common::MessageFailure("Вывод не на терминал"_cp866);
  return common::MessageFailure(
      ("Неизвестный терминал "_cp866 +
       common::ShortString(platform::TypedTextToCp866(platform::GetEnvironment("TERM"))))
          .str());
}

}  // namespace

SelectorApp::SelectorApp(tui::Terminal& terminal) : tui::Application(terminal) {
  if (terminal.HasColors())
    SetPalette(ColorPalette());
  else
    SetPalette(MonochromePalette());
}

bool RunSelectionScreenOn(tui::Terminal& terminal, GroupTable& groups) {
  SelectorApp app(terminal);
  tui::Point size = app.Size();
  SelectionWindow* window = app.Add(BuildSelectionWindow(groups, size.X, size.Y));
  // However the user ends it, the marks stay as they are.
  std::uint16_t end = app.ExecView(window);
  app.Remove(window);
  return end != tui::cmTerminalLost;
}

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

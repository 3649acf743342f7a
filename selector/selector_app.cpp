#include "selector/selector_app.h"

#include <string>
#include <string_view>

#include "common/cp866.h"
#include "selector/selection_window.h"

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
  for (unsigned char attr : kAppPalette) palette += static_cast<char>((attr & 8) != 0 ? 0x0F : 0x07);
  for (const MonoColor& c : kMonoListColors)
    palette[static_cast<std::size_t>(c.Color - 1)] = static_cast<char>(c.Attr);
  return palette;
}

constexpr tui::CriticalErrorTexts kCriticalTexts = {
    {
        "Диск защищен от записи в устройстве %c"_cp866,
        "Критическая ошибка на устройстве %c"_cp866,
        "Диск не готов в устройстве %c"_cp866,
        "Критическая ошибка на устройстве %c"_cp866,
        "Ошибка целостности данных на устройстве %c"_cp866,
        "Критическая ошибка на устройстве %c"_cp866,
        "Ошибка поиска на устройстве %c"_cp866,
        "Неизвестный тип носителя в устройстве %c"_cp866,
        "Сектор не найден на устройстве %c"_cp866,
        "Нет бумаги в принтере"_cp866,
        "Ошибка записи на устройстве %c"_cp866,
        "Ошибка чтения на устройстве %c"_cp866,
        "Аппаратная ошибка устройства %c"_cp866,
        "Плохая копия FAT в памяти"_cp866,
        "Ошибка доступа к устройству"_cp866,
        "Вставьте диск в устройство %c"_cp866,
    },
    "~Enter~ Повторить  ~Esc~ Отменить"_cp866,
};

}  // namespace

SelectorApp::SelectorApp(tui::Terminal& terminal) : tui::Application(terminal) {
  if (terminal.HasColors())
    SetPalette(std::string_view(reinterpret_cast<const char*>(kAppPalette), sizeof kAppPalette));
  else
    SetPalette(MonochromePalette());
  SetCriticalErrorTexts(&kCriticalTexts);
}

const tui::CriticalErrorTexts& SelectorCriticalErrorTexts() { return kCriticalTexts; }

bool RunSelectionScreenOn(tui::Terminal& terminal, GroupTable& groups) {
  SelectorApp app(terminal);
  tui::Point size = app.Size();
  SelectionWindow* window = app.Add(BuildSelectionWindow(groups, size.X, size.Y));
  // However the user ends it, the marks stay as they are.
  std::uint16_t end = app.ExecView(window);
  app.Remove(window);
  return end != tui::cmTerminalLost;
}

}  // namespace vornik

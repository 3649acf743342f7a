#include "selector/key_help.h"

#include "common/cp866.h"

namespace vornik {
namespace {

using common::operator""_cp866;

constexpr KeyHelp kSelectionKeys[] = {
    {"Пробел, Enter"_cp866, "отметить статью или снять отметку"_cp866},
    {"+, -"_cp866, "отметить все статьи группы, снять все отметки"_cp866},
    {"Вверх, Вниз, PgUp, PgDn"_cp866, "по списку"_cp866},
    {"Home, End"_cp866, "первая, последняя строка на экране"_cp866},
    {"Ctrl+PgUp, Ctrl+PgDn"_cp866, "первая, последняя статья"_cp866},
    {"Влево, Вправо"_cp866, "сдвинуть темы"_cp866},
    {"Tab, Shift+Tab"_cp866, "следующая, предыдущая группа"_cp866},
    {"Alt+буква"_cp866, "группа на эту букву"_cp866},
    {"/"_cp866, "найти статью по теме или автору"_cp866},
    {"n"_cp866, "найти следующую"_cp866},
    {"F1"_cp866, "эта помощь; Esc или F1 закрывает её"_cp866},
    {"Esc"_cp866, "закончить выбор и записать запрос"_cp866},
};

constexpr std::size_t kUsageKeysWidth = 26;

constexpr std::string_view kBrowseKeys =
    "~Пробел~ Отметить ~+~/~-~ Все ~Tab~ Группа ~/~ Найти ~n~ Дальше ~F1~ Помощь ~Esc~ Запрос"_cp866;
constexpr std::string_view kHelpKeys = "~Esc~ или ~F1~ Закрыть помощь"_cp866;
constexpr std::string_view kFind = "Найти: "_cp866;
constexpr std::string_view kSearchKeys = "~Enter~ Искать ~Esc~ Отмена"_cp866;
constexpr std::string_view kNotFound = "Не найдено: "_cp866;
constexpr std::string_view kHelpKey = "~F1~ Помощь"_cp866;
constexpr std::string_view kKeysHeading = "Клавиши:\n"_cp866;

}  // namespace

std::span<const KeyHelp> SelectionKeys() { return kSelectionKeys; }

std::string_view BrowseKeyLine() { return kBrowseKeys; }

std::string_view HelpKeyLine() { return kHelpKeys; }

std::string SearchKeyLine(std::string_view typed) {
  return std::string(kFind) + std::string(typed) + "_  " + std::string(kSearchKeys);
}

std::string NotFoundKeyLine(std::string_view text) {
  return std::string(kNotFound) + std::string(text) + "  " + std::string(kHelpKey);
}

std::string KeysUsageText() {
  std::string text(kKeysHeading);
  for (const KeyHelp& key : kSelectionKeys) {
    std::string line = "  " + std::string(key.Keys);
    line.resize(std::max(line.size() + 1, kUsageKeysWidth), ' ');
    text += line + std::string(key.Does) + "\n";
  }
  return text;
}

}  // namespace vornik

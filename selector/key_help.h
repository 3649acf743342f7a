// The selector's keys in words: the key line of each state of the window,
// the help window's table, and the same table for --help.
#ifndef SELECTOR_KEY_HELP_H_
#define SELECTOR_KEY_HELP_H_

#include <span>
#include <string>
#include <string_view>

namespace vornik {

struct KeyHelp {
  std::string_view Keys;  // CP866
  std::string_view Does;  // CP866
};

// Every key of the selection window, in the order the help lists them.
std::span<const KeyHelp> SelectionKeys();

// The key lines (CP866, keys between tildes).
std::string_view BrowseKeyLine();
std::string_view HelpKeyLine();
// The search prompt with the text typed so far.
std::string SearchKeyLine(std::string_view typed);
// After a search that found nothing.
std::string NotFoundKeyLine(std::string_view text);

// The table as lines for the usage text: "  Keys   does\n".
std::string KeysUsageText();

}  // namespace vornik

#endif  // SELECTOR_KEY_HELP_H_

#include "gateway/import/from_header.h"

namespace zelta {
namespace {

// From the character after pos up to, not including, the last character.
std::string Inside(std::string_view text, std::size_t pos) {
  if (pos + 1 >= text.size()) return std::string();
  return std::string(text.substr(pos + 1, text.size() - pos - 2));
}

// The text up to two characters before pos (the blank in front of the
// bracket is not looked at).
std::string Before(std::string_view text, std::size_t pos) {
  return std::string(text.substr(0, pos >= 1 ? pos - 1 : 0));
}

Sender Split(std::string_view from) {
  const std::size_t angle = from.find('<');
  const std::size_t paren = from.find('(');
  constexpr std::size_t kNone = std::string_view::npos;
  // A "(" in the display name must not hide the address in angle brackets.
  if (angle != kNone && (paren == kNone || from.back() == '>'))
    return {Inside(from, angle), Before(from, angle)};
  if (paren != kNone) return {Before(from, paren), Inside(from, paren)};
  return {std::string(from), std::string(from)};
}

}  // namespace

Sender SplitFromHeader(std::string_view from) {
  if (from.empty()) return {};
  Sender sender = Split(from);
  if (sender.DisplayName.empty()) sender.DisplayName = sender.Address;
  for (int i = 0; i < 2; ++i) {
    const std::size_t quote = sender.DisplayName.find('"');
    if (quote != std::string::npos) sender.DisplayName.erase(quote, 1);
  }
  return sender;
}

}  // namespace zelta

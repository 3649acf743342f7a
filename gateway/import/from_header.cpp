#include "gateway/import/from_header.h"

namespace zelta {
namespace {

using common::ShortString;

// From the character after pos up to, not including, the last character.
ShortString Inside(const ShortString& text, int pos) {
  return text.Copy(pos + 1, static_cast<int>(text.size()) - pos - 1);
}

// Each bracket rule takes the text up to two characters before its bracket
// ("Name <addr>", "addr (Name)"): the blank in between is not looked at.
Sender Split(const ShortString& from) {
  const int angle = from.Pos("<");
  const int paren = from.Pos("(");
  // A "(" in the display name must not hide the address in angle brackets.
  if (angle != 0 && (paren == 0 || from.Back() == '>'))
    return {Inside(from, angle), from.Copy(1, angle - 2)};
  if (paren != 0) return {from.Copy(1, paren - 2), Inside(from, paren)};
  return {from, from};
}

}  // namespace

Sender SplitFromHeader(const ShortString& from) {
  if (from.empty()) return {};
  Sender sender = Split(from);
  if (sender.DisplayName.empty()) sender.DisplayName = sender.Address;
  for (int i = 0; i < 2; ++i) {
    int quote = sender.DisplayName.Pos("\"");
    if (quote != 0) sender.DisplayName.Delete(quote, 1);
  }
  return sender;
}

}  // namespace zelta

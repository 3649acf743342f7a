#include "gateway/import/from_header.h"

namespace zelta {
namespace {

using common::ShortString;

int LastPos(const ShortString& text, char c) {
  for (int pos = static_cast<int>(text.size()); pos >= 1; --pos)
    if (text.At(pos) == static_cast<unsigned char>(c)) return pos;
  return 0;
}

// The text before the bracket at pos, without the blanks in front of it.
ShortString NameBefore(const ShortString& text, int pos) {
  ShortString name = text.Copy(1, pos - 1);
  while (!name.empty() && name.Back() == ' ') name.Truncate(name.size() - 1);
  return name;
}

// From the character after pos up to, not including, the last character.
ShortString Inside(const ShortString& text, int pos) {
  return text.Copy(pos + 1, static_cast<int>(text.size()) - pos - 1);
}

Sender Split(const ShortString& from) {
  int angle = LastPos(from, '<');
  if (angle != 0 && from.Back() == '>') return {Inside(from, angle), NameBefore(from, angle)};
  int paren = from.Pos("(");
  // "addr (Name)": the address ends two characters before the parenthesis.
  if (paren != 0) return {from.Copy(1, paren - 2), Inside(from, paren)};
  angle = from.Pos("<");
  if (angle != 0) return {Inside(from, angle), from.Copy(1, angle - 2)};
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

// The sender of a mail message taken apart from its From header.
#ifndef GATEWAY_IMPORT_FROM_HEADER_H_
#define GATEWAY_IMPORT_FROM_HEADER_H_

#include <string>
#include <string_view>

namespace zelta {

struct Sender {
  std::string Address;
  std::string DisplayName;  // the address when the header names no one
};

// "Name <addr>" (the angle brackets win over a "(" in the name when the
// header ends with ">"), "addr (Name)", or a bare address. The name is the
// text up to two characters before the bracket; the first two double quotes
// of the display name are removed.
Sender SplitFromHeader(std::string_view from);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_FROM_HEADER_H_

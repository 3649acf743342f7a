// The sender of a mail message taken apart from its From header.
#ifndef GATEWAY_IMPORT_FROM_HEADER_H_
#define GATEWAY_IMPORT_FROM_HEADER_H_

#include "common/short_string.h"

namespace zelta {

struct Sender {
  common::ShortString Address;
  common::ShortString DisplayName;  // the address when the header names no one
};

// "Name <addr>" (the angle brackets win over a "(" in the name when the
// header ends with ">"), "addr (Name)", or a bare address. The name is the
// text up to two characters before the bracket; the first two double quotes
// of the display name are removed.
Sender SplitFromHeader(const common::ShortString& from);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_FROM_HEADER_H_

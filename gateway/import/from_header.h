// The sender of a mail message taken apart from its From header.
#ifndef GATEWAY_IMPORT_FROM_HEADER_H_
#define GATEWAY_IMPORT_FROM_HEADER_H_

#include <string>
#include <string_view>

namespace zelta {

struct Sender {
  std::string Address;      // the bare address a reply goes to
  std::string DisplayName;  // the name, else the address
  bool Named = false;       // the header gave a name (display name or comment)
};

// The first mailbox of the header by the RFC 5322 rules (mime::ParseMailbox,
// with the charset configured or none); a value that holds none stands
// for both the address and the name, as it came.
Sender SplitFromHeader(std::string_view from, std::string_view charset);

// The RFC-From kludge value: the address, and the name in parentheses when
// the header gave one.
std::string RfcFromText(const Sender& sender);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_FROM_HEADER_H_

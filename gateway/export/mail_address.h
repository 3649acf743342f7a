// RFC 5322 address forms of exported mail: the recipient list a message
// names and the display name of its writer.
#ifndef GATEWAY_EXPORT_MAIL_ADDRESS_H_
#define GATEWAY_EXPORT_MAIL_ADDRESS_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelta {

struct Recipients {
  // What the mail program gets after "--": each bare address (local@domain) of the list, or,
  // when the list holds no address, its words split at blanks and tabs.
  std::vector<std::string> Arguments;
  // The value of the To: header: the list with CR and LF turned into
  // blanks (addresses apart by blanks only get commas), or, without an
  // address, the text as a display name of an empty group, which still
  // reads as a valid header.
  std::string ToValue;
};

// text with CR and LF made blanks: a value from the message must not start a
// header line of its own.
std::string OneLine(std::string_view text);

// Parses text (a TO: line's value or a to-name) as an RFC 5322 address list
// with display names, angle addresses, comments, commas and groups. An
// address without a local part or a domain is no address.
Recipients ParseRecipients(std::string_view text);

// The same always through the parser; ParseRecipients takes a shortcut for
// one plain mailbox, with the same result.
Recipients ParseRecipientsWithParser(std::string_view text);

// name as an RFC 5322 phrase: as it stands when it is atoms and blanks (bytes
// of 0x80 and above count as atom text), otherwise quoted with '\' and '"'
// escaped. CR and LF become blanks.
std::string DisplayPhrase(std::string_view name);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_MAIL_ADDRESS_H_

// The sender's mailbox of an address header, read by the RFC 5322 rules.
#ifndef GATEWAY_MIME_MAIL_ADDRESS_H_
#define GATEWAY_MIME_MAIL_ADDRESS_H_

#include <string>
#include <string_view>

namespace zelta::mime {

struct MailboxAddress {
  std::string Address;  // local part (quoted where it must be) "@" domain
  std::string Name;     // the display name, else the comment; may be empty
};

// The first mailbox of the header value (inside a group when a group comes
// first): display names, comments, encoded words, quoted local parts,
// routes and folding as RFC 5322 and its obsolete syntax allow. With a
// charset the value's 8-bit bytes are read in the set ToUtf8 picks and the
// result is CP866; without one they pass through unchanged and only what
// encoded words hold is turned into CP866. Control bytes become blanks.
// False when the value holds no mailbox. Safe beside other threads.
bool ParseMailbox(std::string_view header, std::string_view charset, MailboxAddress* mailbox);

// The two ways ParseMailbox takes. The shortcut reads only printable ASCII
// in the forms most mail comes in ("a@b.c", "Name <a@b.c>", "\"Name\"
// <a@b.c>", "a@b.c (Name)", each word plain) and is false for any other
// value; where it is true its result is the parser's, whatever the charset.
bool ParseSimpleMailbox(std::string_view header, MailboxAddress* mailbox);
bool ParseMailboxWithParser(std::string_view header, std::string_view charset,
                            MailboxAddress* mailbox);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_MAIL_ADDRESS_H_

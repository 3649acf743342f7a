// A message imported with a CHARSET: its header values and body read in the
// mail's character sets (MIME decoded) and turned into CP866 before anything
// uses them.
#ifndef GATEWAY_IMPORT_MAIL_CHARSET_H_
#define GATEWAY_IMPORT_MAIL_CHARSET_H_

#include <string_view>

#include "gateway/import/mailbox.h"
#include "gateway/packets/packet_message.h"

namespace zelta {

// Header values (To, Subject, Organization) decoded to CP866: encoded
// words and 8-bit sets, as the charset configured reads them.
void DecodeMailHeaders(std::string_view charset, MailHeaders* headers);

// Every message imported with a CHARSET says its text is CP866.
void WriteCharsetKludge(PacketMessage& message);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_MAIL_CHARSET_H_

// The MSGID and REPLY lines of an imported message, made from its
// Message-ID, In-Reply-To and References headers.
#ifndef GATEWAY_IMPORT_IMPORT_IDENTITY_H_
#define GATEWAY_IMPORT_IMPORT_IDENTITY_H_

#include "common/short_string.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet_message.h"

namespace zelta {

// area_tag is the message's echo area (empty for netmail). The same
// headers always give the same lines, so an article imported twice is a
// dupe to the tosser. Without a usable Message-ID the MSGID is left to the
// packet layer (gate address and serial); the REPLY comes from the first
// id of In-Reply-To, else the last of References, and is empty without one.
MessageIdLines ImportIdLines(const MailHeaders& headers, const common::ShortString& area_tag);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_IDENTITY_H_

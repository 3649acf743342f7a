// The Message-Id and the reference to the parent of an exported message,
// from its MSGID and REPLY kludges.
#ifndef GATEWAY_EXPORT_EXPORT_IDENTITY_H_
#define GATEWAY_EXPORT_EXPORT_IDENTITY_H_

#include "common/short_string.h"

namespace zelta {

// The MSGID and REPLY values of the kludges that open a message's text.
struct FidoIdentity {
  common::ShortString Msgid;
  common::ShortString Reply;
};

// Keeps the value of a MSGID or REPLY kludge line (0x01 included); other
// lines leave identity as it was. The first of each kind counts.
void NoteIdentityKludge(const common::ShortString& line, FidoIdentity* identity);

// The Message-Id header line: made from the MSGID, so the same message
// exported again gets the same id; without one, the clock stamp, a point and
// a new serial (unique without waiting for the clock).
common::ShortString MessageIdLine(const FidoIdentity& identity, const common::ShortString& domain);

// "In-Reply-To: " for mail or "References: " for news, with the parent's id
// made from the REPLY; empty when the message has no REPLY.
common::ShortString ParentLine(const FidoIdentity& identity, bool news,
                               const common::ShortString& domain);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_IDENTITY_H_

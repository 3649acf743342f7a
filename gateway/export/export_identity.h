// The Message-Id and the reference to the parent of an exported message,
// from its MSGID and REPLY kludges.
#ifndef GATEWAY_EXPORT_EXPORT_IDENTITY_H_
#define GATEWAY_EXPORT_EXPORT_IDENTITY_H_

#include <string_view>
#include <vector>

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

// The value after "\x01NAME:" without the blanks around it; false when the
// line is not that kludge.
bool KludgeValue(const common::ShortString& line, std::string_view name,
                 common::ShortString* value);

// "In-Reply-To: " and "References: " (mail and news alike: readers thread
// by either), with the parent's id made from the REPLY; none when the
// message has no REPLY.
std::vector<common::ShortString> ParentLines(const FidoIdentity& identity,
                                             const common::ShortString& domain);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_IDENTITY_H_

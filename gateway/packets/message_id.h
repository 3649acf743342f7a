// MSGID kludges and Internet Message-IDs turned into each other without a
// table: an Internet id is carried in the MSGID with a CRC-32 serial, and a
// FidoNet MSGID is carried in a Message-ID that can be taken apart again.
#ifndef GATEWAY_PACKETS_MESSAGE_ID_H_
#define GATEWAY_PACKETS_MESSAGE_ID_H_

#include <optional>
#include <string_view>

#include "common/short_string.h"

namespace zelta {

// CRC-32 of first followed by second, as 8 lower-case hexadecimal digits.
common::ShortString Crc32Hex(std::string_view first, std::string_view second);

// The first "<...>" of a header value, brackets included; empty when there
// is none.
std::string_view FirstAngleId(std::string_view text);
// The last "<...>" of a header value (a References list), or empty.
std::string_view LastAngleId(std::string_view text);

// The MSGID kludge value for an Internet Message-ID (brackets included) in
// the echo area area_tag (empty for netmail). An id made by a gateway from
// a MSGID gives that MSGID back. Nothing for an empty id and for a
// "<NOMSGID_...>" one: such a message gets the gate's own MSGID.
std::optional<common::ShortString> MsgidFromMessageId(std::string_view message_id,
                                                      std::string_view area_tag);

// The Message-ID for a MSGID kludge value: an Internet id in it is used as
// it stands, anything else becomes "<MSGID_" address "_" serial "@" domain ">"
// with the bytes a Message-ID cannot hold written as =XX.
common::ShortString MessageIdFromMsgid(std::string_view msgid, std::string_view domain);

}  // namespace zelta

#endif  // GATEWAY_PACKETS_MESSAGE_ID_H_

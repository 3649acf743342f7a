// One packed message turned into an RFC-822 work file and handed to the
// mail program.
#ifndef GATEWAY_EXPORT_EXPORT_MESSAGE_H_
#define GATEWAY_EXPORT_EXPORT_MESSAGE_H_

#include "common/short_string.h"
#include "common/text_file.h"
#include "gateway/gateway_config.h"
#include "gateway/packets/packet_message.h"

namespace zelta {

// Reads the message's text to its end and writes the header lines and the
// body into out (lines end with CR LF). Returns the recipient text: the
// address of a TO: line, the to-name, or Server for echomail. CR and LF in
// values taken from the message become blanks.
common::ShortString WriteWorkFile(const GatewayConfig& config, const UserEntry& user,
                                  PacketMessage& message, common::TextWriter& out);

// Writes the work file in TempDir, prints a point, hands the file over with
// HandToRmail and deletes it. Any failure is fatal; the work file then stays.
void ExportMessage(const GatewayConfig& config, const UserEntry& user, PacketMessage& message);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_MESSAGE_H_

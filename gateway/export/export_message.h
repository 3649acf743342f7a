// One packed message turned into an RFC 5322 work file and handed to the
// mail program.
#ifndef GATEWAY_EXPORT_EXPORT_MESSAGE_H_
#define GATEWAY_EXPORT_EXPORT_MESSAGE_H_

#include "common/text_file.h"
#include "gateway/export/mail_address.h"
#include "gateway/gateway_config.h"
#include "gateway/packets/packet_message.h"

namespace zelta {

// Reads the message's text to its end and writes the header lines and the
// body into out (lines end with LF). Returns the recipients: those of a TO:
// line, of the to-name, or Server for echomail. CR and LF in values taken
// from the message become blanks.
Recipients WriteWorkFile(const GatewayConfig& config, const UserEntry& user, PacketMessage& message,
                         common::TextWriter& out);

// Writes the work file in TempDir under a name of its own (created
// exclusively and locked while it exists), prints a point, hands the file
// over with HandToRmail and deletes it. Any failure is fatal; a message the
// mail program did not take has its work file deleted first.
void ExportMessage(const GatewayConfig& config, const UserEntry& user, PacketMessage& message);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_MESSAGE_H_

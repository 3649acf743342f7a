// One message of a mailbox turned into one packed message: netmail, server
// mail, echomail of the newsgroup's area, or bad mail.
#ifndef GATEWAY_IMPORT_IMPORT_MESSAGE_H_
#define GATEWAY_IMPORT_IMPORT_MESSAGE_H_

#include <string_view>

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"

namespace zelta {

// Where a news article goes: the tag of the area of its first group that has
// one (BadMailTag when none has), and its first group as upper-cased.
struct NewsArea {
  common::ShortString Tag;
  common::ShortString FirstGroup;
};
NewsArea FindNewsArea(const GatewayConfig& config, std::string_view newsgroups);

// What every message of one run shares, made once from the configuration,
// which must outlive it.
struct ImportRun {
  explicit ImportRun(const GatewayConfig& config);

  const GatewayConfig& Config;
  common::ShortString GateAddressText;  // the origin of the MSGIDs made
  common::ShortString ReplyTo;          // the REPLYTO value: address and GateName
  int ZoneMinutes = 0;                  // TimeZone in minutes
};

// Reads the next message of the mailbox and writes it into the packet (open
// for writing), from GateAddress to the user; writes "." to the console.
void ImportMessage(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_MESSAGE_H_

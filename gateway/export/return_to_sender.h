// A message the mail program refused for good (or one that waited past
// RETRYHOURS) goes back to its Fido sender: a netmail from the gate, written
// as a small complete packet in the returns folder, which the import puts
// into the user's next import packet.
#ifndef GATEWAY_EXPORT_RETURN_TO_SENDER_H_
#define GATEWAY_EXPORT_RETURN_TO_SENDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "platform/clock.h"

namespace zelta {

struct Refusal {
  std::vector<std::string> Recipients;  // as the mail program got them
  std::string Reason;                   // the status and what it means
  std::string ErrorOutput;              // what the mail program wrote, at most 4 KB
  // A file the message names could not be sent; the mail program never
  // saw the message, and Reason names the file and why.
  bool FileNotTaken = false;
};

// "DD Mon YY  HH:MM:SS", the date form of the packed messages.
common::ShortString FidoDateAt(const platform::ClockReading& now);

// Reads message number index (from 0) of the packet again and writes its
// return in config.ReturnsFolder() (made when missing): from GateName at
// GateAddress to the message's from-name at the user's address, subject
// "Undelivered: " and the original one, a REPLY to its MSGID when it has
// one; the text gives the recipients, the reason, the mail program's words
// and then the original text without its kludge lines. The packet gets its
// ".pkt" name only when complete, which is then in *outcome. False with the
// console line in *outcome when it cannot be written; nothing half-made is
// left then.
bool ReturnToSender(const GatewayConfig& config, const UserEntry& user,
                    const std::string& packet_path, std::uint64_t index, const Refusal& refusal,
                    std::string* outcome);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_RETURN_TO_SENDER_H_

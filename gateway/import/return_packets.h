// Messages that go back to their Fido senders: the export leaves each as a
// small complete packet from the gate to the user in the configuration's
// ReturnsFolder, and the user's next import packet carries its messages
// after the mailbox's. A return packet is deleted only once the import
// packet that holds its messages is final (see import_recovery.h).
#ifndef GATEWAY_IMPORT_RETURN_PACKETS_H_
#define GATEWAY_IMPORT_RETURN_PACKETS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_config.h"
#include "gateway/packets/packet.h"

namespace zelta {

// Returns carried by one import packet; the rest wait for the next run.
inline constexpr std::size_t kMaxReturnsPerPacket = 1000;

struct ReturnPacket {
  std::string Name;  // in the returns folder
  std::size_t Messages = 0;
  std::uint64_t MessagesEnd = 0;  // where its end marker begins
};

// The whole packets "xxxxxxxx.pkt" in the returns folder from the gate to
// the user, in name order, at most kMaxReturnsPerPacket; broken ones and
// those of other users are left alone. A missing folder has none.
std::vector<ReturnPacket> FindReturns(const GatewayConfig& config, const UserEntry& user);

// Appends the return's messages (the bytes between its header and its end
// marker) to the packet, open for writing. False with *dos_error when the
// return cannot be read whole; the packet may then hold part of it.
bool CopyReturnMessages(const GatewayConfig& config, const ReturnPacket& returned, Packet& packet,
                        int* dos_error);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_RETURN_PACKETS_H_

// The export of one user: the packets in the user's outbound folder that go
// from the user to the gateway.
#ifndef GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_
#define GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_

#include "gateway/gateway_config.h"

namespace zelta {

// Prints the user's progress line, exports every message of every matching
// packet, and deletes those packets only after all of them were handed over,
// so a run that stops half way leaves this user's packets for the next run.
void ExportUserPackets(const GatewayConfig& config, const UserEntry& user);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_

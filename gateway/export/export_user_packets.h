// The export of one user: the packets in the user's outbound folder that go
// from the user to the gateway.
#ifndef GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_
#define GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_

#include "gateway/gateway_config.h"

namespace zelta {

// Prints the user's progress line and exports every message of every
// matching packet, deleting each packet as soon as all of its messages were
// handed over, so a run that stops half way sends at most that packet again.
// A matching packet that does not read to its end is renamed to ".bad" and
// named on the console; entries that are not regular files are left alone.
void ExportUserPackets(const GatewayConfig& config, const UserEntry& user);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_

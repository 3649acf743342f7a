// What a killed run of the same configuration left behind.
#ifndef GATEWAY_EXPORT_LEFTOVERS_H_
#define GATEWAY_EXPORT_LEFTOVERS_H_

#include "gateway/gateway_config.h"

namespace zelta {

// Deletes the files of our own naming that no running program holds: work
// files (8 hex digits and ".uu") in TempDir when TEMP is set, and returns
// to senders (".ppp") not written to their end. A file in use
// is locked by its writer and stays. (The import removes its own working
// packets: import/working_packets.h.)
void RemoveLeftovers(const GatewayConfig& config);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_LEFTOVERS_H_

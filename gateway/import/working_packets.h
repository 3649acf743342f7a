// Working packets that a killed import left behind.
#ifndef GATEWAY_IMPORT_WORKING_PACKETS_H_
#define GATEWAY_IMPORT_WORKING_PACKETS_H_

#include "gateway/gateway_config.h"

namespace zelta {

// Deletes the working packets (8 hex digits and ".ppp") in the users'
// in-folders that no running import holds: a packet being written is locked
// by its writer and stays. Call after RecoverImport, which decides about the
// one working packet the journal names.
void RemoveWorkingPackets(const GatewayConfig& config);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_WORKING_PACKETS_H_

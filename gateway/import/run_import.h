// The import direction of the gateway: Internet to Fido.
#ifndef GATEWAY_IMPORT_RUN_IMPORT_H_
#define GATEWAY_IMPORT_RUN_IMPORT_H_

#include "gateway/gateway_config.h"
#include "gateway/run_report.h"

namespace zelta {

// Deletes the working packets (8 hex digits and ".ppp") in the users'
// in-folders that no running import holds: a packet being written is locked
// by its writer and stays. Call after RecoverImport, which decides about the
// one working packet the journal names.
void RemoveWorkingPackets(const GatewayConfig& config);

// Removes the unheld working packets, then imports the mailbox of every
// configured user, in configuration order; does nothing while a journal is
// left that RecoverImport could not finish.
void RunImport(const GatewayConfig& config, RunReport& report);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_RUN_IMPORT_H_

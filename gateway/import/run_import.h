// The import direction of the gateway: Internet to Fido.
#ifndef GATEWAY_IMPORT_RUN_IMPORT_H_
#define GATEWAY_IMPORT_RUN_IMPORT_H_

#include "gateway/gateway_config.h"
#include "gateway/run_report.h"

namespace zelta {

// Imports the mailbox of every configured user, in configuration order.
void RunImport(const GatewayConfig& config, RunReport& report);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_RUN_IMPORT_H_

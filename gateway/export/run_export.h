// The export direction of the gateway: Fido to Internet.
#ifndef GATEWAY_EXPORT_RUN_EXPORT_H_
#define GATEWAY_EXPORT_RUN_EXPORT_H_

#include "gateway/gateway_config.h"
#include "gateway/run_report.h"

namespace zelta {

// Deletes the files of our own naming that a killed run of the same
// configuration left behind and no running program holds: work files (8 hex
// digits and ".uu") in TempDir when TEMP is set, and returns to senders
// (".ppp") not written to their end. A file in use is locked by its writer
// and stays. (The import removes its own working packets:
// import/run_import.h.)
void RemoveLeftovers(const GatewayConfig& config);

// Removes what a killed run left behind, then exports the packets of every
// configured user, in configuration order, until the mail program cannot
// take mail or a stop is asked for; what is left says so in report.
void RunExport(const GatewayConfig& config, RunReport& report);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_RUN_EXPORT_H_

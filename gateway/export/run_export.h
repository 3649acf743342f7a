// The export direction of the gateway: Fido to Internet.
#ifndef GATEWAY_EXPORT_RUN_EXPORT_H_
#define GATEWAY_EXPORT_RUN_EXPORT_H_

#include "gateway/gateway_config.h"
#include "gateway/run_report.h"

namespace zelta {

// Removes what a killed run left behind, then exports the packets of every
// configured user, in configuration order, until the mail program cannot
// take mail or a stop is asked for; what is left says so in report.
void RunExport(const GatewayConfig& config, RunReport& report);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_RUN_EXPORT_H_

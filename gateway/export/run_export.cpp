#include "gateway/export/run_export.h"

#include "gateway/export/export_user_packets.h"
#include "gateway/export/leftovers.h"

namespace zelta {

void RunExport(const GatewayConfig& config, RunReport& report) {
  (void)report;
  RemoveLeftovers(config);
  for (const UserEntry& user : config.Users) ExportUserPackets(config, user);
}

}  // namespace zelta

#include "gateway/export/run_export.h"

#include "gateway/export/export_user_packets.h"

namespace zelta {

void RunExport(const GatewayConfig& config) {
  for (const UserEntry& user : config.Users) ExportUserPackets(config, user);
}

}  // namespace zelta

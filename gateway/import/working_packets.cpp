#include "gateway/import/working_packets.h"

#include "common/files.h"

namespace zelta {

void RemoveWorkingPackets(const GatewayConfig& config) {
  for (const UserEntry& user : config.Users)
    if (!user.InFolder.empty()) common::RemoveUnheldFiles(user.InFolder, ".ppp");
}

}  // namespace zelta

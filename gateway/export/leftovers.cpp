#include "gateway/export/leftovers.h"

#include <string>

#include "common/files.h"

namespace zelta {

void RemoveLeftovers(const GatewayConfig& config) {
  // A return cut short by a kill: its message was not noted as taken, so the
  // next refusal writes it again.
  common::RemoveUnheldFiles(config.ReturnsFolder(), ".ppp");
  // Without TEMP the work files go to the working folder, which is the
  // user's own: nothing there is taken for ours.
  const std::string temp = common::TempDir();
  if (!temp.empty()) common::RemoveUnheldFiles(temp, ".uu");
}

}  // namespace zelta
